// Listings reused within a command: each folder on the way read once for many files, and read
// again as soon as it has changed.
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "dos_files_fixture.h"

namespace {

// Waits until the folders' last changes lie further back than a tick of the file system's
// clock, so that their stamps tell any change to come (whole seconds where the stamps have no
// finer part).
void Settle(const std::vector<fs::path>& folders) {
  for (;;) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bool settled = true;
    for (const fs::path& folder : folders) {
      struct stat st {};
      ASSERT_EQ(::stat(folder.c_str(), &st), 0);
      const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
      const double margin = wholeSeconds ? 2.2 : 0.1;
      const double ago = static_cast<double>(now.tv_sec - st.st_ctim.tv_sec) +
                         static_cast<double>(now.tv_nsec - st.st_ctim.tv_nsec) / 1e9;
      settled = settled && ago > margin;
    }
    if (settled) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(DosFilesTest, ReusedListingsReadEachFolderOnceUntilItChanges) {
  Host("c/meine daten/konto/mai94.sal", "Mai\r\n");
  Host("c/meine daten/konto/juni94.sal", "Juni\r\n");
  Host("c/meine daten/konto/Langer Name.txt", "lang\r\n");
  const fs::path konto = root / "c" / "meine daten" / "konto";
  Settle({root / "c", root / "c" / "meine daten", konto});
  DosFiles& f = Files();
  struct Case {
    const char* what;
    std::function<void()> run;
    int reads;
  } cases[] = {
      {"without reuse: each host path lists every folder on the way",
       [&] {
         EXPECT_EQ(f.DosPathOf(konto / "mai94.sal"), "C:\\MEINED~1\\KONTO\\MAI94.SAL");
         EXPECT_EQ(f.DosPathOf(konto / "mai94.sal"), "C:\\MEINED~1\\KONTO\\MAI94.SAL");
       },
       6},
      {"reused: three host paths in one folder, one pass per folder, and opened",
       [&] {
         f.ReuseListings(true);
         const std::pair<const char*, const char*> files[] = {
             {"mai94.sal", "Mai|"}, {"juni94.sal", "Juni|"}, {"Langer Name.txt", "lang|"}};
         for (const auto& [name, text] : files) {
           std::optional<std::string> dos = f.DosPathOf(konto / name);
           ASSERT_TRUE(dos) << name;
           EXPECT_EQ(ReadAll(*dos), text) << name;
         }
         EXPECT_EQ(f.CurrentDirectory(), "C:\\");
       },
       3},
      {"reused: DOS names in any case and aliases in the folders listed",
       [&] {
         EXPECT_EQ(ReadAll("\\meined~1\\konto\\juni94.sal"), "Juni|");
         EXPECT_EQ(ReadAll("C:\\MEINED~1\\KONTO\\LANGER~1.TXT"), "lang|");
         EXPECT_EQ(ReadAll("C:\\MEINED~1\\KONTO\\FEHLT.SAL"), "<error 53>");
         EXPECT_EQ(f.HostPathOf("\\MEINED~1\\KONTO\\MAI94.SAL"), konto / "mai94.sal");
       },
       0},
      // A name that sorts first moves the alias on: only the folder that changed is read again, and
      // read afresh once more while its change is too recent for its stamp to tell the next one.
      {"reused: a folder changed between two lookups is read again",
       [&] {
         Host("c/meine daten/konto/Langer Brief.txt", "brief\r\n");
         EXPECT_EQ(f.DosPathOf(konto / "Langer Name.txt"), "C:\\MEINED~1\\KONTO\\LANGER~2.TXT");
         EXPECT_EQ(ReadAll("C:\\MEINED~1\\KONTO\\LANGER~1.TXT"), "brief|");
       },
       2},
  };
  for (auto& c : cases) {
    const int before = f.FolderReads();
    c.run();
    EXPECT_EQ(f.FolderReads() - before, c.reads) << c.what;
  }
}

}  // namespace
