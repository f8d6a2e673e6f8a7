#include "platform/dos/dos_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "dos_files_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// --- drives and directories ---

TEST_F(DosFilesTest, StartInPicksTheClosestDriveAndSetsItsDirectory) {
  fs::create_directories(root / "c" / "BUCH" / "ALT");
  DriveMap drives;
  // Both drives contain the start folder: seen from C: it would be C:\C\BUCH\ALT. E: wins because
  // its folder lies deeper on the same path, which leaves just ALT as the directory.
  drives['C'] = root;
  drives['E'] = root / "c" / "BUCH";
  DosFiles f(drives);
  ASSERT_TRUE(f.StartIn(root / "c" / "BUCH" / "ALT"));
  EXPECT_EQ(f.CurrentDrive(), 'E');
  EXPECT_EQ(f.CurrentDirectory(), "E:\\ALT");
  EXPECT_FALSE(f.StartIn("/"));  // outside every drive
}

TEST_F(DosFilesTest, ChangeDirectoryFollowsDosPathForms) {
  fs::create_directories(root / "c" / "DATEN" / "ALT");
  fs::create_directories(root / "c" / "daten2");
  DosFiles& f = Files();
  // The steps build on one another, so their order matters: each starts in the directory the one
  // before left. ".." at the root stays at the root, and "C:" alone names the drive's current
  // directory, so nothing moves.
  struct Step {
    std::string_view path;
    std::string_view expected;
  } steps[] = {
      {"DATEN", "C:\\DATEN"},
      {"alt", "C:\\DATEN\\ALT"},
      {"..", "C:\\DATEN"},
      {"..\\DATEN2", "C:\\DATEN2"},
      {"\\DATEN\\ALT\\", "C:\\DATEN\\ALT"},
      {"C:\\", "C:\\"},
      {"..", "C:\\"},
      {"c:daten\\.", "C:\\DATEN"},
      {"C:", "C:\\DATEN"},
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(f.ChangeDirectory(s.path)) << s.path;
    EXPECT_EQ(f.CurrentDirectory(), s.expected) << s.path;
  }
  EXPECT_THAT(errors, IsEmpty());
}

TEST_F(DosFilesTest, EachDriveKeepsItsOwnCurrentDirectory) {
  fs::create_directories(root / "c" / "BUCH");
  fs::create_directories(root / "d" / "ARCHIV");
  Host("d/ARCHIV/MAI93.SAL", "Mai\r\n");
  DosFiles& f = Files();
  ASSERT_TRUE(f.ChangeDirectory("BUCH"));
  ASSERT_TRUE(f.ChangeDirectory("D:\\ARCHIV"));  // another drive: C: stays current
  EXPECT_EQ(f.CurrentDirectory(), "C:\\BUCH");
  EXPECT_EQ(ReadAll("D:MAI93.SAL"), "Mai|");  // relative to D:'s own directory
  ASSERT_TRUE(f.ChangeDrive('d'));
  EXPECT_EQ(f.CurrentDirectory(), "D:\\ARCHIV");
  EXPECT_EQ(ReadAll("MAI93.SAL"), "Mai|");
  ASSERT_TRUE(f.ChangeDrive('C'));
  EXPECT_EQ(f.CurrentDirectory(), "C:\\BUCH");
}

TEST_F(DosFilesTest, DrivesFromOptionsWinOverEnvironment) {
  // Drive letters meet regardless of case: 'd' from the options replaces 'D' from the environment,
  // while E: is kept.
  DriveMap m = BuildDriveMap({{'D', "/env/d"}, {'E', "/env/e"}}, {{'d', "/opt/d"}});
  EXPECT_EQ(m['D'], fs::path("/opt/d"));
  EXPECT_EQ(m['E'], fs::path("/env/e"));
  // When other drives are given, C: stays unset. With both lists empty it falls back to the host
  // root, as checked below.
  EXPECT_FALSE(m['C'].has_value());
  DriveMap none = BuildDriveMap({}, {});
  EXPECT_EQ(none['C'], fs::path("/"));
}

// --- names and aliases ---

TEST_F(DosFilesTest, UnfitHostNamesGetStableAliasesThatResolveBack) {
  Host("c/Langer Name.txt", "lang\r\n");
  Host("c/M\xc3\xbcller Konto.sal", "umlaut\r\n");
  Host("c/a.b.c", "dots\r\n");
  Host("c/verylongname.sal", "long\r\n");
  Host("c/mai93.sal", "small\r\n");
  Host("c/MAI93.SAL", "capital\r\n");
  Host("c/Kasse.sal", "kasse\r\n");
  // A name with a leading dot is not listed: nine entries are created here and eight are expected
  // below.
  Host("c/.versteckt", "hidden\r\n");
  fs::create_directories(root / "c" / "Daten");

  // Two aliases traced: "Langer Name.txt" loses its blank, goes to capitals and keeps six
  // characters before "~1", giving LANGER~1.TXT. In "a.b.c" the last dot starts the extension and
  // the other one is dropped, giving AB~1.C.
  std::vector<DirEntry> entries = Files().FindEntries("*.*");
  std::vector<std::pair<std::string, int>> seen;
  for (auto& e : entries) seen.emplace_back(e.name, e.attr);
  // Host-name order: upper case sorts first, so "MAI93.SAL" keeps its name and the case twin
  // is the one aliased.
  EXPECT_THAT(seen, ElementsAre(std::pair<std::string, int>{"DATEN", 16},
                                std::pair<std::string, int>{"KASSE.SAL", 0},
                                std::pair<std::string, int>{"LANGER~1.TXT", 0},
                                std::pair<std::string, int>{"MAI93.SAL", 0},
                                std::pair<std::string, int>{"M\x9aLLER~1.SAL", 0},
                                std::pair<std::string, int>{"AB~1.C", 0},
                                std::pair<std::string, int>{"MAI93~1.SAL", 0},
                                std::pair<std::string, int>{"VERYLO~1.SAL", 0}));

  // In code page 437 \x9a is the capital and \x81 the small u umlaut. The listing shows the
  // capital and the lookup below uses the small one, so case is folded beyond ASCII.
  struct Case {
    std::string_view dos;
    std::string_view content;
  } cases[] = {{"langer~1.txt", "lang|"}, {"m\x81ller~1.sal", "umlaut|"}, {"AB~1.C", "dots|"},
               {"VERYLO~1.SAL", "long|"}, {"MAI93.SAL", "capital|"},      {"mai93~1.sal", "small|"},
               {"kasse.SAL", "kasse|"}};
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.dos), c.content) << c.dos;

  // A second program run sees the same aliases.
  DriveMap drives;
  drives['C'] = root / "c";
  // This object shares nothing with the fixture's but the folder on disk, so equal names mean that
  // the aliases follow from the folder alone.
  DosFiles again(drives);
  again.StartIn(root / "c");
  std::vector<std::string> names;
  for (auto& e : again.FindEntries("*.*")) names.push_back(e.name);
  EXPECT_EQ(names, Names());
}

TEST_F(DosFilesTest, AliasesSurviveALongRunOfSimilarNames) {
  for (int i = 1; i <= 12; ++i) Host("c/Rechnung " + std::to_string(i) + ".txt", std::to_string(i));
  std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 12u);
  // Numbered in host-name order: "Rechnung 1", "Rechnung 10", "Rechnung 11", "Rechnung 12",
  // "Rechnung 2" ...; from ~10 on the base gives up one more character.
  const int hostOrder[] = {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Each file holds its own number, so reading through an alias shows which host file it stands
    // for: names[1] must open "Rechnung 10", the second in host order.
    EXPECT_EQ(ReadAll(names[i]), std::to_string(hostOrder[i]) + "|") << names[i];
  }
  // Both forms fill the eight characters: six of the base with "~1", or five with "~10".
  EXPECT_EQ(names[0], "RECHNU~1.TXT");
  EXPECT_EQ(names[9], "RECHN~10.TXT");
}

TEST_F(DosFilesTest, AliasedDirectoriesCanBeEnteredAndShowTheirAlias) {
  Host("c/Meine Daten/Konto 1994/MAI94.SAL", "Mai\r\n");
  DosFiles& f = Files();
  ASSERT_TRUE(f.ChangeDirectory("MEINED~1"));
  // Names() lists the current directory, so this also shows that the alias was really entered.
  // "Konto 1994" without its blank has KONTO1 as its first six characters.
  ASSERT_THAT(Names(), ElementsAre("KONTO1~1"));
  ASSERT_TRUE(f.ChangeDirectory("konto1~1"));
  EXPECT_EQ(f.CurrentDirectory(), "C:\\MEINED~1\\KONTO1~1");
  EXPECT_EQ(ReadAll("C:\\MEINED~1\\KONTO1~1\\MAI94.SAL"), "Mai|");
  // New files land in the host folder behind the alias, under their DOS name.
  int w = f.CreateForWriting("JUNI94.SAL");
  ASSERT_NE(w, 0);
  ASSERT_TRUE(f.Close(w));
  EXPECT_TRUE(fs::exists(root / "c" / "Meine Daten" / "Konto 1994" / "JUNI94.SAL"));
}

TEST_F(DosFilesTest, NamesWithUmlautsRoundTrip) {
  DosFiles& f = Files();
  // Code page 437 "märz94.sal": the small umlaut is upper-cased like the ASCII letters.
  int w = f.CreateForWriting("m\x84rz94.sal");
  ASSERT_NE(w, 0);
  // Names are translated between the two character sets, content is not: the byte \x84 written
  // here comes back as \x84 from ReadAll.
  f.Write(w, "M\x84rz\r\n");
  ASSERT_TRUE(f.Close(w));
  EXPECT_THAT(HostNames("c"), ElementsAre("M\xc3\x84RZ94.SAL"));  // UTF-8 on the host
  // Listed under its own name, which opens it again in either case.
  ASSERT_THAT(Names(), ElementsAre("M\x8eRZ94.SAL"));
  EXPECT_EQ(ReadAll("M\x8eRZ94.SAL"), "M\x84rz|");
  EXPECT_EQ(ReadAll("m\x84rz94.sal"), "M\x84rz|");
  // Written on the host in small letters, it is found and listed the same way; beside the
  // capital one it is the case twin that gets the alias.
  Host("c/m\xc3\xa4rz95.sal", "klein\r\n");
  EXPECT_EQ(ReadAll("M\x8eRZ95.SAL"), "klein|");
  Host("c/m\xc3\xa4rz94.sal", "Zwilling\r\n");
  // Length counts in characters, not in UTF-8 bytes. The twin's base has six characters but seven
  // bytes on the host, and all six fit before "~1".
  ASSERT_THAT(Names(), ElementsAre("M\x8eRZ94.SAL", "M\x8eRZ94~1.SAL", "M\x8eRZ95.SAL"));
  EXPECT_EQ(ReadAll("M\x8eRZ94.SAL"), "M\x84rz|");
  EXPECT_EQ(ReadAll("M\x8eRZ94~1.SAL"), "Zwilling|");
  EXPECT_THAT(errors, IsEmpty());
}

TEST_F(DosFilesTest, GivenNamesFollowDosRules) {
  DosFiles& f = Files();
  int w = f.CreateForWriting("abcdefghij.txtx");  // cut to 8.3, upper case on the host
  ASSERT_NE(w, 0);
  f.Write(w, "x\r\n");
  ASSERT_TRUE(f.Close(w));
  EXPECT_THAT(HostNames("c"), ElementsAre("ABCDEFGH.TXT"));
  EXPECT_EQ(ReadAll("ABCDEFGH.TXT"), "x|");
  // Only the first eight characters of the base count, so the XYZ is cut off and the name meets
  // the file created above.
  EXPECT_EQ(ReadAll("AbCdEfGhXYZ.TxT"), "x|");

  // DATEN has to exist so that the doubled backslash in the last name is the one reason for its
  // refusal.
  fs::create_directories(root / "c" / "DATEN");

  for (std::string_view bad :
       {"A*B.SAL", "A+B", "A,B", "AB:C", "A;B", "A<B", "A=B", "A>B", "A?", "A[B", "A]B", "A|B",
        "A\"B", "A.B.C", "A/B", "A\x01", ".SAL", "A B.SAL", "DATEN\\\\X"}) {
    errors.clear();
    // None of these files exists, yet the answer is 64 and not 53, so the form of a name is judged
    // before the file is missed. "A.B.C" is refused when typed, although a host file a.b.c can be
    // listed under an alias.
    EXPECT_EQ(f.OpenForReading(bad), 0) << bad;
    EXPECT_THAT(errors, ElementsAre(64)) << bad;
  }
}

TEST_F(DosFilesTest, FindEntriesFiltersByPattern) {
  for (const char* n : {"MAI93.SAL", "JUNI93.sal", "STANDARD.FTS", "LIESMICH", "ALT"})
    Host(std::string("c/") + n, "");
  fs::create_directories(root / "c" / "ARCHIV");
  fs::create_directories(root / "c" / "BACKUP.SAL");
  EXPECT_THAT(Names("*.SAL"), ElementsAre("BACKUP.SAL", "JUNI93.SAL", "MAI93.SAL"));
  EXPECT_THAT(Names("*.sal"), ElementsAre("BACKUP.SAL", "JUNI93.SAL", "MAI93.SAL"));
  // "*." picks the names without an extension, folders included. "*" and "*.*" both give all seven
  // entries, the five files and the two folders.
  EXPECT_THAT(Names("*."), ElementsAre("ALT", "ARCHIV", "LIESMICH"));
  EXPECT_EQ(Names("*").size(), 7u);
  EXPECT_EQ(Names("*.*").size(), 7u);
  EXPECT_THAT(Names("M?I93.*"), ElementsAre("MAI93.SAL"));
}

TEST_F(DosFilesTest, FolderIsReadAfreshEachTime) {
  // All three listings come from one DosFiles object, so a listing kept from an earlier call would
  // show up as a wrong result.
  EXPECT_THAT(Names(), IsEmpty());
  Host("c/NEU.SAL", "");
  EXPECT_THAT(Names(), ElementsAre("NEU.SAL"));
  fs::remove(root / "c" / "NEU.SAL");
  EXPECT_THAT(Names(), IsEmpty());
}

TEST_F(DosFilesTest, DirectoriesAreExactlySixteenWhateverTheirModeOrLink) {
  Host("c/NUR.SAL", "");
  fs::create_directories(root / "c" / "RODIR");
  // A file without write permission still shows 0, and a folder's mode adds nothing to its 16.
  // Links count as what they point to: DLINK is 16 and FLINK is 0.
  fs::permissions(root / "c" / "NUR.SAL", fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(root / "c" / "RODIR", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directory_symlink(root / "d", root / "c" / "DLINK");
  fs::create_symlink(root / "c" / "NUR.SAL", root / "c" / "FLINK");
  std::vector<std::pair<std::string, int>> seen;
  for (auto& e : Files().FindEntries("*.*")) seen.emplace_back(e.name, e.attr);
  EXPECT_THAT(seen, ElementsAre(std::pair<std::string, int>{"DLINK", 16},
                                std::pair<std::string, int>{"FLINK", 0},
                                std::pair<std::string, int>{"NUR.SAL", 0},
                                std::pair<std::string, int>{"RODIR", 16}));
}

// How fast such a folder lists is measured in bench/file_dialog_bench.cpp; here only that every
// entry gets an alias of its own.
TEST_F(DosFilesTest, TenThousandEntriesGetDistinctAliases) {
  fs::create_directories(root / "c" / "VIELE");
  // So many names need numbers of up to five digits: "~10000" takes six of the eight characters
  // and leaves two for the base.
  for (int i = 0; i < 10000; ++i) {
    // Long names with one common prefix: the worst case for alias numbering.
    std::ofstream(root / "c" / "VIELE" / ("Kontoauszug Nummer " + std::to_string(i) + ".txt"));
  }
  DosFiles& f = Files();
  ASSERT_TRUE(f.ChangeDirectory("VIELE"));
  std::vector<DirEntry> entries = f.FindEntries("*.*");
  ASSERT_EQ(entries.size(), 10000u);
  // A set drops duplicates, so its size falls below 10000 as soon as two entries share an alias.
  std::set<std::string> unique;
  for (auto& e : entries) unique.insert(e.name);
  EXPECT_EQ(unique.size(), 10000u);
}

// --- crowded folders: how often a folder is read ---

// Each operation with the passes over host folders it may cost: none when the host name that
// holds the DOS name exists, one for any other lookup and for a listing.
TEST_F(DosFilesTest, LookupsReadAFolderOnlyWhenTheExactHostNameIsMissing) {
  Host("c/MAI93.SAL", "Mai\r\n");
  Host("c/M\xc3\x84RZ94.SAL", "M\x84rz\r\n");
  Host("c/juni94.sal", "Juni\r\n");
  Host("c/Langer Name.txt", "lang\r\n");
  Host("c/DATEN/ALT/X.SAL", "x\r\n");
  Host("c/Meine Daten/Konto 1994/mai94.sal", "tief\r\n");
  DosFiles& f = Files();
  // The cases run in order on one object and one folder, so moving them changes results. "list"
  // expects seven names because "create a new file" has by then added NEU.SAL to the four files
  // and two folders made above.
  struct Case {
    const char* what;
    std::function<void()> run;
    // Passes add up along a path: \MEINED~1\KONTO1~1\MAI94.SAL costs three, one for each aliased
    // folder and one for the file, whose host name is in small letters.
    int reads;
  } cases[] = {
      {"open in capitals", [&] { EXPECT_EQ(ReadAll("MAI93.SAL"), "Mai|"); }, 0},
      {"open typed small", [&] { EXPECT_EQ(ReadAll("mai93.sal"), "Mai|"); }, 0},
      {"open with umlaut", [&] { EXPECT_EQ(ReadAll("m\x84rz94.sal"), "M\x84rz|"); }, 0},
      {"open through folders", [&] { EXPECT_EQ(ReadAll("\\DATEN\\ALT\\X.SAL"), "x|"); }, 0},
      {"open small on the host", [&] { EXPECT_EQ(ReadAll("JUNI94.SAL"), "Juni|"); }, 1},
      {"open an alias", [&] { EXPECT_EQ(ReadAll("LANGER~1.TXT"), "lang|"); }, 1},
      {"open a missing name", [&] { EXPECT_EQ(ReadAll("FEHLT.SAL"), "<error 53>"); }, 1},
      {"create a new file", [&] { EXPECT_TRUE(f.Close(f.CreateForWriting("NEU.SAL"))); }, 1},
      {"list", [&] { EXPECT_EQ(Names().size(), 7u); }, 1},
      {"directory in capitals",
       [&] {
         ASSERT_TRUE(f.ChangeDirectory("\\DATEN\\ALT"));
         EXPECT_EQ(f.CurrentDirectory(), "C:\\DATEN\\ALT");
         // Back to the root, because later cases use names relative to it. An ASSERT that fails
         // inside a lambda leaves just the lambda, so the remaining cases still run.
         ASSERT_TRUE(f.ChangeDirectory("\\"));
       },
       0},
      {"aliased directories, one look each",
       [&] { EXPECT_EQ(ReadAll("\\MEINED~1\\KONTO1~1\\MAI94.SAL"), "tief|"); }, 3},
      {"DOS path of a name in capitals",
       [&] { EXPECT_EQ(f.DosPathOf(root / "c" / "MAI93.SAL"), "C:\\MAI93.SAL"); }, 0},
      {"DOS path of an alias",
       [&] { EXPECT_EQ(f.DosPathOf(root / "c" / "Langer Name.txt"), "C:\\LANGER~1.TXT"); }, 1},
      {"DOS path of an alias, then opening it",
       [&] {
         // DosPathOf reads the folder to number the alias, and the open right after takes over its
         // result, hence one pass for both. value_or keeps a failed lookup from reading an empty
         // optional.
         std::optional<std::string> dos = f.DosPathOf(root / "c" / "Langer Name.txt");
         EXPECT_EQ(ReadAll(dos.value_or("")), "lang|");
       },
       1},
      {"DOS path of a small host name, then opening it",
       [&] {
         std::optional<std::string> dos = f.DosPathOf(root / "c" / "juni94.sal");
         EXPECT_EQ(dos, "C:\\JUNI94.SAL");
         EXPECT_EQ(ReadAll(dos.value_or("")), "Juni|");
       },
       1},
      // A command looks a name up before it opens it: one pass for both.
      {"host path of a small name, then opening it",
       [&] {
         // HostPathOf pays for the pass, since no host file is called JUNI94.SAL in capitals, and
         // leaves its result for the open that follows.
         EXPECT_EQ(f.HostPathOf("JUNI94.SAL"), root / "c" / "juni94.sal");
         EXPECT_EQ(ReadAll("JUNI94.SAL"), "Juni|");
       },
       1},
      {"host path of an alias, then opening it",
       [&] {
         EXPECT_EQ(f.HostPathOf("LANGER~1.TXT"), root / "c" / "Langer Name.txt");
         EXPECT_EQ(ReadAll("LANGER~1.TXT"), "lang|");
       },
       1},
      {"host path of a missing name, then opening it",
       [&] {
         // For a name nobody holds, HostPathOf gives the path the name would have on the host, in
         // capitals. Two names are looked up, and each open reuses the miss just found, so four
         // calls cost two passes.
         EXPECT_EQ(f.HostPathOf("FEHLT~1.SAL"), root / "c" / "FEHLT~1.SAL");
         EXPECT_EQ(ReadAll("FEHLT~1.SAL"), "<error 53>");
         EXPECT_EQ(f.HostPathOf("fehlt.sal"), root / "c" / "FEHLT.SAL");
         EXPECT_EQ(ReadAll("fehlt.sal"), "<error 53>");
       },
       2},
      {"host path of an alias of a long name, then opening it",
       [&] {
         // Changing into a directory takes over the result just as opening a file does. Going back
         // to the root costs no pass.
         EXPECT_EQ(f.HostPathOf("MEINED~1"), root / "c" / "Meine Daten");
         EXPECT_TRUE(f.ChangeDirectory("MEINED~1"));
         ASSERT_TRUE(f.ChangeDirectory("\\"));
       },
       1},
      {"host path of a name in capitals, then opening it",
       [&] {
         EXPECT_EQ(f.HostPathOf("MAI93.SAL"), root / "c" / "MAI93.SAL");
         EXPECT_EQ(ReadAll("MAI93.SAL"), "Mai|");
       },
       0},
      {"an alias opened twice: each reads the folder afresh",
       [&] {
         // A lookup done by an open leaves nothing for the next one, unlike the result of
         // DosPathOf or HostPathOf, so the second read pays again.
         EXPECT_EQ(ReadAll("LANGER~1.TXT"), "lang|");
         EXPECT_EQ(ReadAll("LANGER~1.TXT"), "lang|");
       },
       2},
      {"DOS path below aliased folders",
       [&] {
         EXPECT_EQ(f.DosPathOf(root / "c" / "Meine Daten" / "Konto 1994" / "mai94.sal"),
                   "C:\\MEINED~1\\KONTO1~1\\MAI94.SAL");
       },
       3},
  };
  for (auto& c : cases) {
    // The counter runs on from case to case, so each one is judged by the difference.
    int before = f.FolderReads();
    c.run();
    EXPECT_EQ(f.FolderReads() - before, c.reads) << c.what;
  }
}

// What DosPathOf found is taken by the lookup that follows, once: the path opens the file it
// was given for, even when a new host name has moved the aliases on in between.
TEST_F(DosFilesTest, APathJustNamedOpensItsFileOnceWithoutAListing) {
  Host("c/Langer Name.txt", "lang\r\n");
  DosFiles& f = Files();
  std::optional<std::string> dos = f.DosPathOf(root / "c" / "Langer Name.txt");
  ASSERT_EQ(dos, "C:\\LANGER~1.TXT");
  Host("c/Langer Brief.txt", "brief\r\n");  // sorts first: LANGER~1.TXT in a new listing
  int before = f.FolderReads();
  EXPECT_EQ(ReadAll(*dos), "lang|");
  EXPECT_EQ(f.FolderReads(), before);
  // The remembered file was used up by the first read. This one numbers the folder anew, where
  // "Langer Brief.txt" sorts before "Langer Name.txt" and so holds ~1; that costs the one pass
  // checked below.
  EXPECT_EQ(ReadAll(*dos), "brief|");
  EXPECT_EQ(f.FolderReads(), before + 1);
}

// A name just found missing is missing for the open that follows only while its folder is
// unchanged: a file that has come in between is found.
TEST_F(DosFilesTest, AMissingNameJustLookedUpIsLookedForAgainOnceTheFolderChanged) {
  Host("c/Langer Name.txt", "lang\r\n");
  DosFiles& f = Files();
  // The lookup leaves a remembered miss behind. The file created next has exactly this alias, so
  // relying on the miss would give error 53 instead of its content.
  ASSERT_EQ(f.HostPathOf("NEUERB~1.TXT"), root / "c" / "NEUERB~1.TXT");
  Host("c/Neuer Brief.txt", "neu\r\n");
  int before = f.FolderReads();
  EXPECT_EQ(ReadAll("NEUERB~1.TXT"), "neu|");
  EXPECT_EQ(f.FolderReads(), before + 1);
}

TEST_F(DosFilesTest, DosPathOfAHostFileIsTheOneThatOpensIt) {
  Host("c/Kasse M\xc3\xa4rz 1994.sal", "Kasse\r\n");
  Host("c/DATEN/m\xc3\xa4rz94.sal", "M\x84rz\r\n");
  Host("d/ARCHIV/ALT.SAL", "alt\r\n");
  fs::create_directory_symlink(root / "c" / "DATEN", root / "c" / "VERWEIS");
  DosFiles& f = Files();
  struct Case {
    fs::path host;
    // nullopt marks a host path without a DOS path: a missing file, a missing folder on the way or
    // a place on no drive. None of them may report an error number, as the last check of the test
    // shows.
    std::optional<std::string> dos;
    std::string_view content;
  } cases[] = {
      {root / "c" / "Kasse M\xc3\xa4rz 1994.sal", "C:\\KASSEM~1.SAL", "Kasse|"},
      {root / "c" / "DATEN" / "m\xc3\xa4rz94.sal", "C:\\DATEN\\M\x8eRZ94.SAL", "M\x84rz|"},
      {root / "c" / "DATEN" / ".." / "DATEN" / "m\xc3\xa4rz94.sal", "C:\\DATEN\\M\x8eRZ94.SAL",
       "M\x84rz|"},
      // The folders on the way are followed: the file is where its folder really is.
      {root / "c" / "VERWEIS" / "m\xc3\xa4rz94.sal", "C:\\DATEN\\M\x8eRZ94.SAL", "M\x84rz|"},
      {root / "d" / "ARCHIV" / "ALT.SAL", "D:\\ARCHIV\\ALT.SAL", "alt|"},
      {root / "c" / "DATEN", "C:\\DATEN", ""},
      {root / "c", "C:\\", ""},
      {root / "c" / "FEHLT.SAL", std::nullopt, ""},
      {root / "c" / "FEHLT" / "A.SAL", std::nullopt, ""},
      {root / "anderswo.sal", std::nullopt, ""},  // on no drive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.DosPathOf(c.host), c.dos) << c.host;
    // content is empty for folders and for paths that have no DOS path, so *c.dos is read just
    // where the table holds a value.
    if (!c.content.empty()) {
      EXPECT_EQ(ReadAll(*c.dos), c.content) << c.host;
    }
  }
  // A relative host path counts from the working directory.
  fs::path previous = fs::current_path();
  // The working directory belongs to the whole process, so it is put back below. The check in
  // between is an EXPECT and not an ASSERT, because a failure must not skip that step.
  fs::current_path(root / "d");
  EXPECT_EQ(f.DosPathOf("ARCHIV/ALT.SAL"), "D:\\ARCHIV\\ALT.SAL");
  fs::current_path(previous);
  EXPECT_THAT(errors, IsEmpty());
}

// --- error numbers ---

TEST_F(DosFilesTest, LinesEndAtCrOrInFilesWithoutCrAtLfAndCtrlZEndsTheFile) {
  struct Case {
    const char* what;
    // The first literal is split after \x1a because a hex escape swallows all hex digits that
    // follow it: in "\x1adanach" the d and the a would become part of the number.
    std::string_view bytes;
    // In the first case a CR occurs, so CR ends the lines and the LF in "zwei\ndrei" is content.
    // In the last case the one CR lies behind \x1a, where the text ends, so LF ends the lines.
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF: a lone LF is part of the line",
       "eins\r\nzwei\ndrei\r\n\r\nvier\x1a"
       "danach\r\n",
       {"eins", "zwei\ndrei", "", "vier"}},
      {"CR alone", "eins\rzwei\r", {"eins", "zwei"}},
      {"no CR: LF ends the line", "eins\nzwei\n\ndrei", {"eins", "zwei", "", "drei"}},
      {"a CR after the end mark does not count", "eins\nzwei\x1a\r\n", {"eins", "zwei"}},
  };
  DosFiles& f = Files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Host("c/A.TXT", c.bytes);
    errors.clear();
    int r = f.OpenForReading("A.TXT");
    std::vector<std::string> lines;
    std::string line;
    // AtEnd has to be asked before each read, as a read at the end counts as a failure. "vier" has
    // no line ending, only the end mark, and must still come out as a line.
    while (!f.AtEnd(r)) {
      ASSERT_TRUE(f.ReadLine(r, line));
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines);
    // A read past the end reports 62 and must leave its target alone. The marker text would be
    // lost if the line were cleared first.
    line = "bleibt";
    EXPECT_FALSE(f.ReadLine(r, line));
    EXPECT_EQ(line, "bleibt");
    EXPECT_THAT(errors, ElementsAre(62));
    EXPECT_TRUE(f.Close(r));
  }
}

// Opened as bytes, a file reads as it lies on disk: no end at 0x1A, no LF turned into CR LF.
TEST_F(DosFilesTest, AFileOpenedAsBytesReadsAsOnDisk) {
  DosFiles& f = Files();
  for (std::string_view bytes : {"eins\nzwei\n",
                                 "eins\r\n\x1a"
                                 "danach\n",
                                 "eins\rzwei"}) {
    SCOPED_TRACE(std::string(bytes));
    Host("c/A.TXT", bytes);
    errors.clear();
    const int r = f.OpenForReading("A.TXT", DosFiles::ReadAs::Bytes);
    std::string rest;
    EXPECT_FALSE(f.AtEnd(r));
    EXPECT_TRUE(f.ReadRest(r, rest));
    EXPECT_EQ(rest, bytes);
    EXPECT_TRUE(f.AtEnd(r));
    EXPECT_TRUE(f.Close(r));
    EXPECT_THAT(errors, IsEmpty());
  }
}

TEST_F(DosFilesTest, VeryLongLinesStayWhole) {
  std::string longLine(200000, 'x');
  Host("c/LANG.TXT", longLine + "\r\nende\r\n");
  DosFiles& f = Files();
  int r = f.OpenForReading("LANG.TXT");
  std::string line, text;
  ASSERT_TRUE(f.ReadLine(r, line));
  EXPECT_EQ(line, longLine);
  // Reading the next item shows that the long line was consumed together with its CR LF and
  // nothing more.
  ASSERT_TRUE(f.ReadTextItem(r, text));
  EXPECT_EQ(text, "ende");
  f.Close(r);
}

// Reads a list of items; "T" reads a text item, "N" a number item. Each result is the text, the
// number, or "-" for a failed read.
std::vector<std::string> ReadItems(DosFiles& f, int file, std::string_view kinds) {
  std::vector<std::string> out;
  for (char k : kinds) {
    if (k == 'T') {
      // The result of the read is not looked at. A failure shows as "-" because ReadTextItem is
      // expected to leave its target unchanged, so clearing it there would make tests fail with an
      // empty text.
      std::string text = "-";
      f.ReadTextItem(file, text);
      out.push_back(text);
    } else {
      double value = -12345;
      if (f.ReadNumberItem(file, value)) {
        std::ostringstream s;
        // A stream prints six significant digits by default, which is why 99999999999999999999 is
        // expected as 1e+20.
        s << value;
        out.push_back(s.str());
      } else {
        out.push_back("-");
      }
    }
  }
  return out;
}

TEST_F(DosFilesTest, ItemsFollowTheListRules) {
  struct Case {
    std::string_view bytes;
    // Each letter gives one result, so kinds and expected need the same length. A number read
    // skips white space in front, so "\t\n  -80" gives -80, while a text read takes an empty line
    // as an empty item.
    std::string_view kinds;
    // Some traces: "1E3 x" read as N and T gives 1000 and x, because the blank ends the number and
    // the rest of the line is the next item. In "0x1A inf" each word is one item worth 0. An
    // unclosed quote runs to the end of the file, so the second read fails.
    std::vector<std::string> expected;
  } cases[] = {
      {"C:\\BUCH\\\r\n 1 \r\n 3 \r\n2\r\n", "TNNT", {"C:\\BUCH\\", "1", "3", "2"}},
      {"\r\n 1 \r\n 3 \r\n\r\n", "TNNT", {"", "1", "3", ""}},
      {"Mai, 1994\r\n", "TT", {"Mai", "1994"}},  // comma separates, blank skipped
      {"\"Haus, Hof\"  \r\nweiter\r\n", "TT", {"Haus, Hof", "weiter"}},
      {"\t\n  -80 \r\n 725,12.5e1,abc\r\n", "NNNN", {"-80", "725", "125", "0"}},
      {"1E3 x\r\n.5\r\n", "NTN", {"1000", "x", "0.5"}},
      {"0x1A inf\r\n", "NN", {"0", "0"}},       // no hex, no words
      {"eins\r\n", "TTN", {"eins", "-", "-"}},  // at the end: target unchanged
      {"a\r\n\x1a"
       "b\r\n",
       "TT",
       {"a", "-"}},
      {"\"offen", "TT", {"offen", "-"}},
      {"99999999999999999999\r\n1e999\r\n", "NN", {"1e+20", "inf"}},
      // Without any CR, LF takes its place: empty lines stay empty items.
      {"C:\\BUCH\\\n 1 \n\n2\n", "TNTT", {"C:\\BUCH\\", "1", "", "2"}},
      {"Mai, 1994\n\"Haus, Hof\"\n", "TTT", {"Mai", "1994", "Haus, Hof"}},
  };
  DosFiles& f = Files();
  for (const auto& c : cases) {
    // Host overwrites the file of the case before, so the reader must be closed and opened again
    // for each case to see the new bytes.
    Host("c/ITEMS.TXT", c.bytes);
    int r = f.OpenForReading("ITEMS.TXT");
    ASSERT_NE(r, 0);
    EXPECT_EQ(ReadItems(f, r, c.kinds), c.expected) << c.bytes;
    f.Close(r);
  }
}

}  // namespace
