/*
 * Checks that finding DOS names through a small neighbourhood of host names gives the same answers
 * as numbering the whole folder. Listed builds the reference with DosNamesOf, Near goes the short
 * way through MayBeNear and DosNamesNear, and ExpectFastPathsAgree compares the two in both
 * directions, from host name to DOS name and back. One test feeds it hand-made folders, the other
 * folders drawn at random. The folders are lists of strings in memory, so nothing touches the
 * disk.
 */
#include "platform/dos/alias_neighbours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"

namespace {

// A folder: its host names sorted, with the DOS name each gets from the whole listing.
struct Folder {
  std::vector<std::string> hosts;
  std::vector<std::string> dos;
};

Folder Listed(std::vector<std::string> hosts) {
  std::sort(hosts.begin(), hosts.end());
  // std::unique only drops equal neighbours, so the sort has to come first. A real folder cannot
  // hold one name twice, but the random test may draw the same name again.
  hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
  std::vector<std::string_view> views(hosts.begin(), hosts.end());
  // The views point at the strings inside hosts. Moving the vector hands over its storage without
  // moving the strings, so the views still hold when DosNamesOf reads them on the next line.
  Folder folder{std::move(hosts), {}};
  folder.dos = DosNamesOf(views);
  return folder;
}

// The names near a neighbourhood as the one folder pass keeps them and numbers them: host name
// and DOS name of each told, after checking each against the whole listing.
std::vector<std::pair<std::string, std::string>> Near(const Folder& folder,
                                                      const AliasNeighbourhood& near,
                                                      const std::string& what) {
  std::vector<std::string_view> candidates;
  // index[k] is the place in folder.hosts of candidates[k]. DosNamesNear answers with places in
  // the shortened list, so they must be mapped back: if entries 3 and 7 pass the filter, a chosen
  // value of 1 means entry 7.
  std::vector<std::size_t> index;
  for (std::size_t i = 0; i < folder.hosts.size(); ++i) {
    if (!MayBeNear(folder.hosts[i], near)) continue;
    candidates.push_back(folder.hosts[i]);
    index.push_back(i);
  }
  std::vector<std::size_t> chosen;
  std::vector<std::string> dos;
  EXPECT_TRUE(DosNamesNear(candidates, near, chosen, dos)) << what;
  std::vector<std::pair<std::string, std::string>> told;
  for (std::size_t j = 0; j < chosen.size(); ++j) {
    std::size_t i = index[chosen[j]];
    EXPECT_EQ(dos[j], folder.dos[i]) << what << ": " << folder.hosts[i];
    told.emplace_back(folder.hosts[i], dos[j]);
  }
  return told;
}

// The fast lookups agree with the whole listing: the DOS name of each host entry (every
// step'th), and the holder of each name with a "~" (and of such a name that nobody holds).
void ExpectFastPathsAgree(const Folder& folder, const std::string& what, std::size_t step = 1) {
  for (std::size_t i = 0; i < folder.hosts.size(); i += step) {
    const std::string& host = folder.hosts[i];
    auto told = Near(folder, NeighbourhoodOfHost(host), what + ", entry " + host);
    auto it =
        std::find_if(told.begin(), told.end(), [&](const auto& t) { return t.first == host; });
    // A host name must be part of its own neighbourhood. ASSERT stops here because the next check
    // reads through the iterator; it leaves this helper only, so the test goes on with its next
    // folder.
    ASSERT_NE(it, told.end()) << what << ": " << host << " not among the names near it";
    EXPECT_EQ(it->second, folder.dos[i]) << what << ": " << host;
  }
  std::vector<std::string> wanted;
  for (std::size_t i = 0; i < folder.hosts.size(); i += step) {
    if (folder.dos[i].find('~') != std::string::npos) wanted.push_back(folder.dos[i]);
  }
  // Names of the same make that the folder may well not hold.
  for (const char* other : {"ABCDEF~7.TXT", "BERIC~99.TXT", "BEL~9999.TXT", "Z~1", "A~9.TXT"})
    wanted.push_back(other);
  for (const std::string& name : wanted) {
    std::vector<std::string> holders, expected;
    // The reference is searched over all entries, whatever the step. For a name nobody holds both
    // lists must be empty; otherwise they must match in order too, so a holder told twice would
    // fail.
    for (std::size_t i = 0; i < folder.hosts.size(); ++i) {
      if (folder.dos[i] == name) expected.push_back(folder.hosts[i]);
    }
    for (const auto& [host, dos] : Near(folder, NeighbourhoodOfDosName(name), what + ", " + name)) {
      if (dos == name) holders.push_back(host);
    }
    EXPECT_EQ(holders, expected) << what << ": " << name;
  }
}

std::vector<std::string> Numbered(std::string_view before, std::string_view after, int count,
                                  int width) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    // Zero padding makes sorted order and number order agree: a count of 14 and a width of 2 give
    // 00 to 13. The width must cover the digits of count - 1, because the subtraction is unsigned
    // and would wrap to a huge length.
    out.push_back(std::string(before) + std::string(width - n.size(), '0') + n +
                  std::string(after));
  }
  return out;
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(AliasNeighbours, AgreeWithTheWholeListingOnTrickyFolders) {
  struct Case {
    const char* what;
    std::vector<std::string> hosts;
    // Each checked entry filters the whole folder again. The last folder has 1050 + 30 + 2 + 12 =
    // 1094 names, and its step of 23 brings that down to 48 checked entries.
    std::size_t step = 1;
  } cases[] = {
      {"aliases meet names that fit",
       {"ABCDEF~1.TXT", "abcdefgh long.txt", "abcdefgh other.txt", "ABCDEF~2.TXT", "abcdef~3.txt",
        "Abcdef~3.txt", "abcdefXY.txt", "ABCDEF~4", "abcdef gh.TXTX", "abcdef gh"}},
      {"case twins",
       {"MAI93.SAL", "mai93.sal", "Mai93.sal", "MAI93~1.SAL", "mai93~1.sal", "juni94.sal",
        "Juni94.sal", "JUNI94~1.SAL", "juni94 neu.sal"}},
      {"umlauts",
       {"M\xc3\xa4rz Konto.sal", "M\xc3\x84RZ~1.SAL", "m\xc3\xa4rz94.sal", "M\xc3\x84RZ94.SAL",
        "M\xc3\xa4\xe2\x82\xacrz lang.sal", "m\xc3\xa4rz konto 2.sal", "MARZ~1.SAL",
        "marz konto.sal", "\xc3\xa4\xc3\xa4.txt", "\xe2\x82\xac\xe2\x82\xac lang.txt"}},
      {"short bases, dots and no extension",
       {"A.TXT", "a b.txt", "ab.txt", "A~1.TXT", ".profile", "..hidden.txt", "a.b.c.txt", "a.b.c.d",
        "x", "x y", "X~1", "+++.txt", "_~1.TXT", "~1.TXT", "~~ lang.txt", " .txt"}},
      {"more than nine of one base", Joined({Numbered("Bericht Nummer ", ".txt", 14, 2),
                                             {"BERICH~1.TXT", "BERIC~10.TXT"},
                                             Numbered("Berichte ", " alt.txt", 12, 2),
                                             {"berich~12.txt"}})},
      {"more than 99 of one base, beside bases that share five characters",
       Joined({Numbered("Beleg ", " vom Januar.txt", 130, 3),
               Numbered("BelegX ", " lang.txt", 20, 2),
               {"BELE~100.TXT", "BELEG~12.TXT"},
               Numbered("Belgien ", ".txt", 15, 2),
               Numbered("Bel ", " k.txt", 11, 2)})},
      {"more than 999 of one base",
       Joined({Numbered("Beleg ", " vom Januar.txt", 1050, 4),
               Numbered("Belastung ", ".txt", 30, 2),
               {"BEL~1000.TXT", "BEL~1001.TXT"},
               Numbered("Bem ", ".txt", 12, 2)}),
       23},
  };
  for (auto& c : cases) ExpectFastPathsAgree(Listed(c.hosts), c.what, c.step);
}

// Folders drawn from a few characters that make every kind of meeting likely: case twins,
// umlauts, names that fit with a "~", the same few bases again and again.
TEST(AliasNeighbours, AgreeWithTheWholeListingOnRandomFolders) {
  const std::vector<std::string> pieces = {"a", "A", "b",  "\xc3\xa4", "\xc3\x84", "~",
                                           "1", " ", "ab", "AB~1",     "ABC",      "abc"};
  const std::vector<std::string> endings = {"", ".txt", ".TXT", ".t", ".txtx", "~2.TXT"};
  // The fixed seed draws the same folders in every run, so a failing round can be repeated by its
  // number. Taking % of the raw output keeps this true across libraries: the standard fixes the
  // generator's sequence, but not what the distributions make of it.
  std::mt19937 random(21);
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> hosts;
    int count = 5 + static_cast<int>(random() % 60);
    for (int n = 0; n < count; ++n) {
      std::string host;
      int length = 1 + static_cast<int>(random() % 5);
      for (int p = 0; p < length; ++p) host += pieces[random() % pieces.size()];
      host += endings[random() % endings.size()];
      hosts.push_back(host);
    }
    ExpectFastPathsAgree(Listed(hosts), "random folder " + std::to_string(round));
  }
}

}  // namespace
