/*
 * Lets the user count the till in a full-screen form, then settles what becomes of the difference.
 * CountScreen::Run draws the form once and hands control to the editor of the current field, which
 * returns just the key that leaves it; Run turns that key into a move, a result or a discard.
 * Typed values live in pieces_ and names_, and the Show methods paint from there. The two
 * questions that can follow open windows of their own, which close on return.
 */
#include "shell/cash_count_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "ledger/month_names.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"
#include "platform/terminal/keys.h"
#include "screen/edit_field.h"
#include "screen/layouts.h"
#include "screen/window_guard.h"
#include "screen/yes_no.h"

namespace {

constexpr int KEY_LINE_ROW = 25;

// The table of denominations: a window on the left, one row per denomination.
constexpr int TABLE_TOP = 3, TABLE_LEFT = 2, TABLE_HEIGHT = 21, TABLE_WIDTH = 40;
// The rule above the sum stands in row 21, so rows 6 to 20 have room for at most 15 denominations.
constexpr int FIRST_COUNT_ROW = 6;
constexpr int TABLE_SUM_ROW = 22;
constexpr int GROUP_COL = 4;
constexpr int VALUE_COL = 12, VALUE_WIDTH = 6;
constexpr int COUNT_COL = 21, COUNT_WIDTH = 8;
constexpr int AMOUNT_COL = 30, AMOUNT_WIDTH = 10;

// The three windows on the right: the month, the sums, the persons.
constexpr int SIDE_LEFT = 45, SIDE_WIDTH = 34;
constexpr int LABEL_COL = 47;
// Ends in column 76, as do 30-character names from column 47, leaving column 77 free before the
// frame at 78.
constexpr int SUM_COL = 65, SUM_WIDTH = 12;
constexpr int IST_ROW = 10, SOLL_ROW = 12, SOLL_POSITION_ROW = 13, DIFFERENCE_ROW = 15;
constexpr int NAME_COL = 47;
constexpr std::array<int, 2> NAME_ROWS = {20, 22};

// The fields in the order Up and Down go through them: the counts, then the two names.
constexpr int NAME_FIELDS = 2;
// Fields below FIRST_NAME_FIELD index pieces_ directly; from there on, the field number minus
// FIRST_NAME_FIELD indexes names_.
constexpr int FIELD_COUNT = static_cast<int>(DENOMINATION_COUNT) + NAME_FIELDS;
constexpr int FIRST_NAME_FIELD = static_cast<int>(DENOMINATION_COUNT);

// Counts one byte per column, so the text must already be in code page 437. A text as wide as the
// field or wider comes back uncut; without that test the unsigned subtraction would wrap to a huge
// length.
std::string RightAligned(const std::string& text, int width) {
  const auto w = static_cast<std::size_t>(width);
  return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

// The width must not be negative: the cast would make it a huge length.
std::string Blanks(int width) {
  return std::string(static_cast<std::size_t>(width), ' ');
}

// Where CountedTotal gives no total, the result is one above the limit, so EditCount refuses such
// a count by the same comparison as one that is merely too large. The limit is widened first so
// that the addition is done in 64 bits.
int64_t Sum(const Pieces& pieces) {
  return CountedTotal(pieces).value_or(int64_t{BALANCE_LIMIT} + 1);
}

// "Soll am 12.05.1994"; without a day, or in a month whose name or year the calendar does not
// know, the plain "Soll" or the day alone.
std::string SollLabel(const MonthHeader& month, int day) {
  if (day <= 0) return "Soll";
  const std::optional<int> number = MonthNumber(month.monthName);
  const std::optional<int> year = YearNumber(month.year);
  // GermanDate needs both numbers; a missing one, or an empty date, leaves the day alone, such as
  // "Soll am 12."
  std::string date = number && year ? GermanDate(*year, *number, day) : std::string();
  return date.empty() ? "Soll am " + std::to_string(day) + "." : "Soll am " + date;
}

// Holds references to the screen, its palette and the month header, so these must outlive it.
// pieces_ starts at zero and changes only by accepted digits or division by ten, which keeps the
// total within BALANCE_LIMIT.
class CountScreen {
 public:
  CountScreen(Screen& screen, const MonthHeader& month, const BookBalance& soll, int sollDay,
              std::string_view countedBy)
      : s_(screen), c_(screen.palette), month_(month), soll_(soll), sollDay_(sollDay) {
    givenName_ = std::string(countedBy);
    // The shown form may be shorter than the given name: 40 characters are cut to 30. shownName_
    // keeps it so that Changed and Entry can tell an untouched name from an edited one.
    names_[0] = cp437::FromUtf8(countedBy).substr(0, COUNT_NAME_LENGTH);
    shownName_ = names_[0];
  }

  // Fields wrap both ways: Up on field 0 goes to the second person, and Down or Enter there
  // returns to field 0. F10 accepts a count of all zeros; it insists on the first name alone.
  std::optional<CashCountEntry> Run(const Date& today) {
    Draw(today);
    for (;;) {
      const KeyCode key = field_ < FIRST_NAME_FIELD ? EditCount() : EditName();
      if (key == keys::kUp) {
        Move(field_ == 0 ? FIELD_COUNT - 1 : field_ - 1);
      } else if (key == keys::kDown || key == keys::kEnter) {
        Move(field_ == FIELD_COUNT - 1 ? 0 : field_ + 1);
      } else if (key == keys::F(10)) {
        if (!names_[0].empty()) {
          Move(field_);  // shown as it stands, no field marked, under what opens next
          return Entry();
        }
        Move(FIRST_NAME_FIELD);
        Refuse("Bitte eintragen, wer gezählt hat"_cp);
      } else if (key == keys::kEsc) {
        // An unchanged screen is left at once. A no falls through to the loop, and the same field
        // is edited again with its content kept.
        if (!Changed() || ConfirmDiscard()) {
          Move(field_);
          return std::nullopt;
        }
      }
    }
  }

 private:
  Screen& s_;
  const Palette& c_;
  const MonthHeader& month_;
  BookBalance soll_;
  int sollDay_;
  Pieces pieces_{};
  std::array<std::string, NAME_FIELDS> names_;  // code page 437, as the fields show them
  std::string givenName_;                       // UTF-8, as it came
  std::string shownName_;
  int field_ = 0;
  bool noteShown_ = false;

  // Marks no field as active; the editor that Run enters next does that.
  void Draw(const Date& today) {
    DrawTitleScreen(s_, "Kassensturz", c_.blue, today);

    s_.DrawWindow(TABLE_TOP, TABLE_LEFT, TABLE_HEIGHT, TABLE_WIDTH, c_.yellow, c_.blue,
                  FRAME_HALF_SIDES, c_.shadow);
    s_.PrintAt(TABLE_TOP, TABLE_LEFT + 15, " Zählung "_cp, c_.black, c_.cyan);
    s_.PrintAt(4, VALUE_COL, RightAligned("Wert", VALUE_WIDTH), c_.yellow, c_.blue);
    s_.PrintAt(4, COUNT_COL, RightAligned("Anzahl", COUNT_WIDTH), c_.yellow, c_.blue);
    s_.PrintAt(4, AMOUNT_COL, RightAligned("Betrag", AMOUNT_WIDTH), c_.yellow, c_.blue);
    // The line character takes several bytes in UTF-8 but one in code page 437, so that one byte
    // is repeated to fill the 38 columns inside the frame.
    const std::string rule(TABLE_WIDTH - 2, "─"_cp[0]);
    s_.PrintAt(5, TABLE_LEFT + 1, rule, c_.yellow, c_.blue);
    s_.PrintAt(TABLE_SUM_ROW - 1, TABLE_LEFT + 1, rule, c_.yellow, c_.blue);
    s_.PrintAt(FIRST_COUNT_ROW, GROUP_COL, "Scheine", c_.yellow, c_.blue);
    s_.PrintAt(FIRST_COUNT_ROW + static_cast<int>(FIRST_COIN), GROUP_COL, "Münzen"_cp, c_.yellow,
               c_.blue);
    s_.PrintAt(TABLE_SUM_ROW, GROUP_COL, "Summe", c_.yellow, c_.blue);
    for (std::size_t k = 0; k < DENOMINATION_COUNT; ++k) {
      s_.PrintAt(FIRST_COUNT_ROW + static_cast<int>(k), VALUE_COL,
                 RightAligned(GermanAmount(DENOMINATIONS[k]), VALUE_WIDTH), c_.brightWhite,
                 c_.blue);
      s_.PrintAt(FIRST_COUNT_ROW + static_cast<int>(k), VALUE_COL + VALUE_WIDTH + 1, "x", c_.yellow,
                 c_.blue);
      ShowCount(static_cast<int>(k));
    }

    s_.DrawWindow(3, SIDE_LEFT, 5, SIDE_WIDTH, c_.yellow, c_.blue, FRAME_HALF_SIDES, c_.shadow);
    // A header from a file made by hand may hold longer texts than the program writes.
    const auto fitted = [](std::string text) { return text.substr(0, SIDE_WIDTH - 4); };
    s_.PrintAt(4, LABEL_COL, fitted("Konto: " + month_.accountName), c_.brightWhite, c_.blue);
    s_.PrintAt(6, LABEL_COL, fitted("Monat: " + month_.monthName + " " + month_.year),
               c_.brightWhite, c_.blue);

    s_.DrawWindow(9, SIDE_LEFT, 8, SIDE_WIDTH, c_.yellow, c_.blue, FRAME_HALF_SIDES, c_.shadow);
    s_.PrintAt(IST_ROW, LABEL_COL, "Ist (gezählt)"_cp, c_.brightWhite, c_.blue);
    s_.PrintAt(SOLL_ROW, LABEL_COL, SollLabel(month_, sollDay_), c_.brightWhite, c_.blue);
    s_.PrintAt(SOLL_ROW, SUM_COL, RightAligned(GermanAmount(soll_.balance), SUM_WIDTH),
               c_.brightWhite, c_.blue);
    s_.PrintAt(SOLL_POSITION_ROW, LABEL_COL,
               soll_.position == 0 ? std::string("(Anfangsbestand)")
                                   : "(nach Buchung " + std::to_string(soll_.position) + ")",
               c_.white, c_.blue);
    s_.PrintAt(DIFFERENCE_ROW, LABEL_COL, "Differenz", c_.brightWhite, c_.blue);

    s_.DrawWindow(18, SIDE_LEFT, 6, SIDE_WIDTH, c_.yellow, c_.blue, FRAME_HALF_SIDES, c_.shadow);
    s_.PrintAt(19, LABEL_COL, "Gezählt von:"_cp, c_.yellow, c_.blue);
    s_.PrintAt(21, LABEL_COL, "Zweite Person:", c_.yellow, c_.blue);
    for (int n = 0; n < NAME_FIELDS; ++n) ShowName(n, false);

    ShowSums();
    ShowKeyLine();
  }

  // The amount is in cents: 3 pieces of 5000 give 15000. The active colours go to the count alone.
  void ShowCount(int k, bool active = false) {
    const int fg = active ? c_.black : c_.brightWhite, bg = active ? c_.cyan : c_.blue;
    const int row = FIRST_COUNT_ROW + k;
    const int64_t pieces = pieces_[static_cast<std::size_t>(k)];
    s_.PrintAt(row, COUNT_COL, RightAligned(std::to_string(pieces), COUNT_WIDTH), fg, bg);
    s_.PrintAt(row, AMOUNT_COL,
               RightAligned(GermanAmount(pieces * DENOMINATIONS[static_cast<std::size_t>(k)]),
                            AMOUNT_WIDTH),
               c_.brightWhite, c_.blue);
  }

  // Padding to 30 columns wipes the rest of a longer name shown before. The name must not exceed
  // 30 bytes, or the width given to Blanks would be negative.
  void ShowName(int n, bool active) {
    const int fg = active ? c_.black : c_.brightWhite, bg = active ? c_.cyan : c_.blue;
    const std::string& name = names_[static_cast<std::size_t>(n)];
    s_.PrintAt(NAME_ROWS[static_cast<std::size_t>(n)], NAME_COL,
               name + Blanks(COUNT_NAME_LENGTH - static_cast<int>(name.size())), fg, bg);
  }

  void ShowSums() {
    const int64_t ist = Sum(pieces_);
    // Ist minus Soll: 10000 counted against 12000 gives -2000, a shortfall.
    const int64_t difference = ist - soll_.balance;
    s_.PrintAt(TABLE_SUM_ROW, AMOUNT_COL, RightAligned(GermanAmount(ist), AMOUNT_WIDTH),
               c_.brightWhite, c_.blue);
    s_.PrintAt(IST_ROW, SUM_COL, RightAligned(GermanAmount(ist), SUM_WIDTH), c_.brightWhite,
               c_.blue);
    // A shortfall stands out as a negative balance does in the booking table.
    s_.PrintAt(DIFFERENCE_ROW, SUM_COL, RightAligned(GermanAmount(difference), SUM_WIDTH),
               difference < 0 ? c_.lightRed : c_.brightWhite, c_.blue);
  }

  void ShowKeyLine() {
    const std::string_view keys =
        field_ < FIRST_NAME_FIELD
            ? "Pfeil auf/ab, Enter = Feld   0-9, Rück = Anzahl   F10 = Fertig   Esc = Abbruch"_cp
            : "Pfeil auf/ab, Enter = Feld   F10 = Fertig   Esc = Abbruch"_cp;
    // The two key texts differ in length and are centred, so without blanking the row the ends of
    // the longer one would remain.
    s_.PrintAt(KEY_LINE_ROW, 1, Blanks(SCREEN_COLS), c_.brightWhite, c_.green);
    s_.PrintCentred(KEY_LINE_ROW, 1, SCREEN_COLS, keys, c_.brightWhite, c_.green);
    noteShown_ = false;
  }

  // A refused key: the beep, and why on the bottom line until the next key.
  void Refuse(std::string_view why) {
    s_.Beep();
    s_.PrintAt(KEY_LINE_ROW, 1, Blanks(SCREEN_COLS), c_.yellow, c_.red);
    s_.PrintCentred(KEY_LINE_ROW, 1, SCREEN_COLS, why, c_.yellow, c_.red);
    noteShown_ = true;
  }

  // Redraws the field being left without its mark before field_ changes. Called with the current
  // field it does just that, which is how Run unmarks it before returning.
  void Move(int to) {
    if (field_ < FIRST_NAME_FIELD) {
      ShowCount(field_);
    } else {
      ShowName(field_ - FIRST_NAME_FIELD, false);
    }
    const bool keysChange = (field_ < FIRST_NAME_FIELD) != (to < FIRST_NAME_FIELD);
    field_ = to;
    if (keysChange && !noteShown_) ShowKeyLine();
  }

  // The key line replaces a note before the key is acted on, so a second refused digit beeps and
  // shows its note anew.
  KeyCode NextKey() {
    const KeyCode key = s_.ReadKey();
    if (noteShown_) ShowKeyLine();
    return key;
  }

  // Keys on a count field until one that leaves it; the count and the sums follow each digit.
  KeyCode EditCount() {
    const auto k = static_cast<std::size_t>(field_);
    for (;;) {
      ShowCount(field_, true);
      // PrintAt moves and hides the cursor, so it is placed and shown after ShowCount, on the last
      // digit.
      s_.MoveCursor(FIRST_COUNT_ROW + field_, COUNT_COL + COUNT_WIDTH - 1);
      s_.text.cursorVisible = true;
      const KeyCode key = NextKey();
      s_.text.cursorVisible = false;
      // Key codes can be longer than one byte, so the length is tested before the byte is read as
      // a digit.
      if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        Pieces tried = pieces_;
        // Digits enter from the right: 12 and then 3 gives 123, and Backspace divides that back to
        // 12. Working on a copy leaves pieces_ untouched when the digit is refused.
        tried[k] = tried[k] * 10 + (key[0] - '0');
        if (Sum(tried) > BALANCE_LIMIT) {
          Refuse("Das Ist darf " + GermanAmount(BALANCE_LIMIT) +
                 std::string(" nicht übersteigen"_cp));
          continue;
        }
        pieces_ = tried;
        ShowSums();
      } else if (key == keys::kBackspace) {
        pieces_[k] /= 10;
        ShowSums();
      } else if (key == keys::kUp || key == keys::kDown || key == keys::kEnter ||
                 key == keys::F(10) || key == keys::kEsc) {
        return key;
      }
    }
  }

  KeyCode EditName() {
    const int n = field_ - FIRST_NAME_FIELD;
    std::string& name = names_[static_cast<std::size_t>(n)];
    ShowName(n, true);
    KeyCode exitKeys = keys::kEnter + keys::kUp + keys::kDown + keys::F(10) + keys::kEsc;
    const int row = NAME_ROWS[static_cast<std::size_t>(n)];
    std::string text = name;
    // exitKeys goes in as the list of keys that end the edit and comes back as the one that did.
    // The start position is 6 for a name of five characters, but stays at 30 for a full one.
    EditField(s_, row, NAME_COL, NAME_COL + COUNT_NAME_LENGTH - 1, text, c_.black, c_.cyan,
              exitKeys, INPUT_TEXT, std::min(static_cast<int>(name.size()) + 1, COUNT_NAME_LENGTH));
    // Taken over whichever key ended the edit, Esc included, so that Changed sees what was just
    // typed.
    name = text;
    // EditField reads the keys itself, so a note shown on entry is cleared here, when the field is
    // left.
    if (noteShown_) ShowKeyLine();
    return exitKeys;
  }

  // Compares values, not keystrokes: a digit typed and erased again needs no question.
  bool Changed() const {
    return pieces_ != Pieces{} || names_[0] != shownName_ || !names_[1].empty();
  }

  // The guard closes the window once the answer is read, before Run redraws the field.
  bool ConfirmDiscard() {
    WindowGuard window(s_, 10, 15, 7, 51, c_.brightWhite, c_.magenta, FRAME_HALF_SIDES, c_.shadow);
    s_.PrintCentredInWindow(2, "Die Zählung ist nicht abgeschlossen."_cp, c_.brightWhite,
                            c_.magenta);
    s_.PrintCentredInWindow(4, "verwerfen ?  [J/N]", c_.brightWhite, c_.magenta);
    return AskYesNo(s_, J_OR_N_OR_ESC) == Answer::Yes;
  }

  CashCountEntry Entry() const {
    CashCountEntry entry;
    entry.pieces = pieces_;
    // The given UTF-8 text is returned for an untouched name because the shown form may have been
    // cut.
    entry.countedBy = names_[0] == shownName_ ? givenName_ : cp437::ToUtf8(names_[0]);
    entry.secondPerson = cp437::ToUtf8(names_[1]);
    return entry;
  }
};

}  // namespace

std::optional<CashCountEntry> EnterCashCount(Screen& screen, const MonthHeader& month,
                                             const BookBalance& soll, int sollDay,
                                             std::string_view countedBy, const Date& today) {
  CountScreen count(screen, month, soll, sollDay, countedBy);
  return count.Run(today);
}

CountBooking ChooseCountBooking(Screen& s, int64_t difference) {
  if (difference == 0) return CountBooking::None;
  const Palette& c = s.palette;
  const bool surplus = difference > 0;
  WindowGuard window(s, 9, 15, 9, 51, c.brightWhite, c.magenta, FRAME_HALF_SIDES, c.shadow);
  s.PrintCentredInWindow(2, "Differenz " + GermanAmount(difference), c.brightWhite, c.magenta);
  if (surplus) s.PrintInWindow(4, 10, "1 = als Tageseinnahme buchen", c.brightWhite, c.magenta);
  s.PrintInWindow(5, 10, "2 = als Kassendifferenz buchen", c.brightWhite, c.magenta);
  s.PrintInWindow(6, 10, "3 = nicht buchen", c.brightWhite, c.magenta);
  s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " Esc = nicht buchen ", c.black, c.white);
  // Without a surplus there are no takings: 1 is not even a key then.
  const std::string_view choices = surplus ? "123\x1b" : "23\x1b";
  // WaitKey gives a position counted from 1, and the same key has different positions in the two
  // lists: "2" is second with a surplus and first without. Turning the position back into the key
  // lets the comparisons below serve both.
  const KeyCode chosen(1, choices[static_cast<std::size_t>(s.WaitKey(choices) - 1)]);
  if (chosen == "1") return CountBooking::DailyTakings;
  if (chosen == "2") return CountBooking::Difference;
  return CountBooking::None;
}

bool AskPrintCountProtocol(Screen& s) {
  const Palette& c = s.palette;
  WindowGuard window(s, 11, 15, 5, 51, c.brightWhite, c.magenta, FRAME_HALF_SIDES, c.shadow);
  s.PrintCentredInWindow(2, "Zählprotokoll drucken ? [J/N]"_cp, c.brightWhite, c.magenta);
  return AskYesNo(s, J_OR_N_OR_ESC) == Answer::Yes;
}
