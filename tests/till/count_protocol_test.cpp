/*
 * Checks that one cash count comes out the same as readable text and as printer bytes. A sample
 * protocol is built once and rendered first as UTF-8 text, then as a print job for three printer
 * types. The jobs may differ in the title's opening codes, the rule character and the closing
 * reset, but not in names, chain head or layout.
 */
#include "till/count_protocol.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

// The counted 150,00 against a book balance of 153,40 gives the difference -3,40 that the text
// must show. A form feed in the account name and an ESC after the counter's name are there on
// purpose, to see what reaches the printer.
CountProtocol Protocol() {
  CountProtocol p;
  p.header = MonthHeader{"Kasse\x0C", 1, std::string("März"_cp), "1994", 0};
  p.when = Moment{Date{31, 3, 1994}, TimeOfDay{18, 5, 0, 0}};
  p.entry.pieces[3] = 3;  // 3 x 50
  p.entry.countedBy = "Anna\x1B";
  p.entry.secondPerson = "Jürgen";
  p.counted = 15000;
  p.book = BookBalance{4, 15340};
  p.day = 31;
  p.chainHead = "0123456789abcdef";
  return p;
}

TEST(CountProtocolTest, TextAndPaperHoldTheSameCount) {
  const CountProtocol p = Protocol();
  const std::string text = ProtocolText(p);
  for (const char* shown : {"Zählprotokoll März 1994\n", "Gezählt am 31.03.1994 um 18:05 Uhr",
                            "Zweite Person: Jürgen\n", "Soll (Bestand am 31.03.1994):",
                            "Differenz:                                 -3,40\n",
                            "Gebucht: nichts\n", "Kette: 0123456789abcdef\n"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  }
  struct Case {
    int type;
    std::string titleStart, reset;
    char rule;
  };
  // The reset of type 2 is split into two literals because a hex escape takes in every hex digit
  // that follows: "\x1BE" would be one escape, not ESC and the letter E.
  const Case cases[] = {{1, "\x0E", "\x0C\x1B@", "═"_cp[0]},
                        {2, "\x1B(s1Q\x1B(s5H",
                         "\x0C\x1B"
                         "E",
                         "═"_cp[0]},
                        {3, "", "\x0C\x1B@", '='}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string bytes = ProtocolBytes(p, ProtocolForm{c.type, 2});
    // Two margin lines become two empty lines ahead of the title, which is indented by six blanks.
    EXPECT_TRUE(
        bytes.starts_with("\r\n\r\n      " + c.titleStart + std::string("Zählprotokoll"_cp)))
        << bytes;
    EXPECT_TRUE(bytes.ends_with(c.reset));
    EXPECT_NE(bytes.find(std::string(20, c.rule)), std::string::npos);
    // Names and header print no control byte: the printer would take it as a command.
    EXPECT_NE(bytes.find("Kasse?"), std::string::npos);
    EXPECT_NE(bytes.find("von Anna\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Zweite Person: J\x81rgen"), std::string::npos);
    EXPECT_NE(bytes.find("Kette: 0123456789abcdef\r\n"), std::string::npos);
    // The first form feed in the job must be the one that opens the reset. One let through from
    // the account name would be found earlier and throw a page in the middle.
    EXPECT_EQ(bytes.find('\x0C'), bytes.size() - c.reset.size());
  }
  // Blanks before the number and the words after it do not disturb the reading of the margin.
  EXPECT_EQ(ProtocolFormOf(2, "  3 Zeilen").marginLines, 3);
  EXPECT_EQ(ProtocolFormOf(1, "").marginLines, 0);
}

}  // namespace
