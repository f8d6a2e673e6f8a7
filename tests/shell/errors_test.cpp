#include "shell/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/cp437.h"
#include "screen/file_error.h"
#include "support/test_program.h"

TEST(ErrorHandling, RecoverableRangeIsInclusive) {
  struct Case {
    int number;
    bool recoverable;
  } cases[] = {{24, false}, {27, false}, {51, false}, {52, true}, {53, true},
               {64, true},  {76, true},  {77, false}, {7, false}};
  for (const auto& c : cases) {
    TestProgram t;
    t.p().fileErrorFlag = 0;
    if (c.recoverable) {
      HandleRuntimeError(t.p(), c.number);
      EXPECT_EQ(t.p().fileErrorFlag, 1) << c.number;
    } else {
      EXPECT_THROW(HandleRuntimeError(t.p(), c.number), FatalError) << c.number;
      EXPECT_EQ(t.p().fileErrorFlag, 0) << c.number;
    }
  }
}

TEST(ErrorHandling, FatalErrorShowsNumberAtRow24Column4InCurrentColours) {
  TestProgram t;
  t.screen().SetColours(14, 1);
  try {
    HandleRuntimeError(t.p(), 24);
    FAIL() << "no FatalError";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number, 24);
  }
  // The number is written as a number: sign place, digits, one blank.
  EXPECT_EQ(t.Text(24, 4, 21), "System Fehler  24 ");
  EXPECT_EQ(t.Text(24, 1, 3), "   ");
  EXPECT_EQ(t.Attr(24, 4), MakeAttribute(14, 1));
  EXPECT_FALSE(t.screen().text.cursorVisible);
}

TEST(ErrorHandling, FileErrorWindowWaitsForEnterOnlyAndRestoresTheScreen) {
  TestProgram t;
  t.StartLikeConfigured(1);
  t.screen().PrintAt(23, 1, std::string(80, 'x'), 7, 0);
  TextScreen before = t.screen().text;

  t.console.Press({keys::kEsc, "a", keys::F(1), keys::kEnter});
  int waitsBefore = t.console.waits;
  ShowFileError(t.screen());
  EXPECT_EQ(t.console.waits - waitsBefore, 4);  // Esc, a and F1 were ignored
  EXPECT_EQ(t.console.beeps, 1);

  // While it waited, the last shown screen held the red message on rows 22 to 24.
  const TextScreen& shown = t.console.lastShown;
  std::string row23 = shown.RowUtf8(23);
  EXPECT_NE(row23.find("Falscher Dateiname oder Laufwerksfehler weiter mit ENTER"),
            std::string::npos);
  EXPECT_EQ(shown.At(23, 40).attr, MakeAttribute(16 + 15, 4));
  EXPECT_EQ(shown.At(22, 1).ch, 0xDB);
  EXPECT_EQ(shown.At(24, 79).ch, 0xDB);

  for (int r = 1; r <= SCREEN_ROWS; ++r)
    EXPECT_EQ(t.screen().text.RowCells(r), before.RowCells(r)) << r;
  EXPECT_EQ(t.screen().windowLevel, 0);
}

// Anything the program did not expect ends it like a fatal error: the number at the foot of the
// screen, no key awaited. A fatal end already taken and a test's used-up script pass unchanged.
TEST(ErrorHandling, InternalFailuresEndTheProgramWithTheirNumber) {
  struct Case {
    std::function<void()> body;
    int number;
    std::string shown;
    std::string detail;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, ERR_OUT_OF_MEMORY, "System Fehler  7 ", ""},
      {[] { throw std::out_of_range("Tabelle"); }, ERR_INTERNAL, "System Fehler  51 ", "Tabelle"},
  };
  for (const auto& c : cases) {
    TestProgram t;
    std::string detail;
    try {
      RunGuarded(t.p(), c.body, detail);
      ADD_FAILURE() << "no FatalError for " << c.number;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number, c.number);
    }
    EXPECT_EQ(t.Text(24, 4, 3 + static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(detail, c.detail);
  }

  TestProgram t;
  std::string detail;
  try {
    RunGuarded(
        t.p(), [&] { HandleRuntimeError(t.p(), 27); }, detail);
    ADD_FAILURE() << "no FatalError";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number, 27);
  }
  EXPECT_THROW(RunGuarded(
                   t.p(), [] { throw ScriptExhausted(); }, detail),
               ScriptExhausted);
  EXPECT_EQ(detail, "");
}
