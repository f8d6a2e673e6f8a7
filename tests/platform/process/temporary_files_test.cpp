/*
 * Checks on real files that Create fills in the name template and registers the file under a slot,
 * that RemoveAll deletes registered files but spares one released by Unregister, and that a failed
 * Create leaves no slot.
 */
#include "platform/process/temporary_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The process id keeps test programs running at the same time apart. The destructor cleans up even
// when an ASSERT leaves the test early.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("tempfiles-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

}  // namespace

TEST(TemporaryFiles, RemoveAllTakesOnlyTheStillRegistered) {
  Folder folder;
  std::string kept = (folder.path / ".kept-XXXXXX").string();
  std::string dropped = (folder.path / ".dropped-XXXXXX").string();
  int keptSlot = -1, droppedSlot = -1;
  int a = temporary_files::Create(kept, 0, keptSlot);
  int b = temporary_files::Create(dropped, 0, droppedSlot);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ::close(a);
  ::close(b);
  EXPECT_NE(kept.find(".kept-"), std::string::npos);
  EXPECT_EQ(kept.find("XXXXXX"), std::string::npos) << "the template is filled in";
  ASSERT_NE(keptSlot, droppedSlot);

  // The kept one was dealt with the ordinary way: a signal must leave it alone.
  temporary_files::Unregister(keptSlot);
  temporary_files::RemoveAll();
  EXPECT_FALSE(fs::exists(dropped));
  EXPECT_TRUE(fs::exists(kept));
  temporary_files::Unregister(droppedSlot);
}

TEST(TemporaryFiles, FailedCreateRegistersNothing) {
  std::string missing = "/nonexistent-folder-for-test/.x-XXXXXX";
  // Any value but -1 will do: it shows that Create itself sets the slot.
  int slot = 5;
  EXPECT_LT(temporary_files::Create(missing, 0, slot), 0);
  EXPECT_EQ(slot, -1);
}
