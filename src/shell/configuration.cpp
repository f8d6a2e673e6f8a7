#include "shell/configuration.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/text_items.h"
#include "screen/yes_no.h"
#include "shell/program.h"

namespace {

// A number item that fits a 16-bit setting replaces it; anything else leaves it as it was.
void ReadSetting(Program& p, int file, int16_t& setting) {
  double value = 0;
  if (!p.files().ReadNumberItem(file, value)) return;
  if (auto rounded = RoundToRange(value, INT16_MIN, INT16_MAX)) {
    setting = static_cast<int16_t>(*rounded);
  }
}

}  // namespace

void ReadConfiguration(Program& p) {
  DosFiles& files = p.files();
  int file = files.OpenForReading(CONFIGURATION_FILE);
  if (p.fileErrorFlag != 0) {
    FirstRunSetup(p);
    return;
  }
  // Missing items leave their settings at the initial values; the read errors only set the flag.
  files.ReadTextItem(file, p.settings.dataDirectory);
  ReadSetting(p, file, p.settings.isColour);
  ReadSetting(p, file, p.settings.printerType);
  files.ReadTextItem(file, p.settings.topMarginText);
  files.Close(file);
}

void FirstRunSetup(Program& p) {
  Screen& s = p.screen;
  p.settings.dataDirectory.clear();

  // Six bands of four rows in the colours 10 to 15: alike on a monochrome display.
  const std::string bar(80, static_cast<char>(0xDB));
  for (int band = 1; band <= 6; ++band) {
    for (int k = 1; k <= 4; ++k) s.PrintAt((band - 1) * 4 + k, 1, bar, 9 + band, 0);
  }

  s.OpenWindow(6, 13, 13, 52, 7, 0, FRAME_HALF_SIDES, SHADOW_RIGHT);
  s.PrintWindowTitle(TITLE_TOP_CENTRE, " Bildschirmadaptertest ", 0, 7);
  s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " J / N ", 0, 7);
  s.PrintCentredInWindow(2, "Sehen Sie im Hintergrund sechs farblich oder"_cp, 15, 0);
  s.PrintCentredInWindow(4, "in der Helligkeit abgesetzte Querbalken ?"_cp, 15, 0);
  s.PrintCentredInWindow(6, "Dann drücken Sie die J-Taste für ja."_cp, 15, 0);
  s.PrintCentredInWindow(8, "Sehen Sie aber nur einen einfarbigen Hintergrund"_cp, 15, 0);
  s.PrintCentredInWindow(10, "dann drücken Sie N für nein."_cp, 15, 0);
  p.settings.isColour = AskYesNo(s, J_OR_N) == Answer::Yes ? 1 : 0;
  s.CloseWindow();

  s.OpenWindow(6, 13, 13, 52, 7, 0, FRAME_HALF_SIDES, SHADOW_RIGHT);
  s.PrintWindowTitle(TITLE_TOP_CENTRE, " Druckereinstellung ", 0, 7);
  s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " drücken Sie 1,2 oder 3 "_cp, 0, 7);
  s.PrintCentredInWindow(2, "Welchen Druckertyp verwenden Sie ?", 15, 0);
  s.PrintCentredInWindow(5, "1 = Epson oder IBM kompatible Drucker", 15, 0);
  s.PrintCentredInWindow(7, "2 = HP-DeskJet und kompatible Drucker", 15, 0);
  s.PrintCentredInWindow(9, "3 = Sonstige Drucker", 15, 0);
  p.settings.printerType = static_cast<int16_t>(s.WaitKey("123"));
  s.CloseWindow();
}

bool WriteConfiguration(Program& p) {
  DosFiles& files = p.files();
  p.fileErrorFlag = 0;
  int file = files.CreateForWriting(CONFIGURATION_FILE);
  if (p.fileErrorFlag != 0) return false;
  const Settings& s = p.settings;
  std::string bytes = s.dataDirectory + "\r\n" + NumberItem(s.isColour) + "\r\n" +
                      NumberItem(s.printerType) + "\r\n" + s.topMarginText + "\r\n";
  files.Write(file, bytes);
  // Only a file that was written and closed completely replaces the old one.
  files.Close(file);
  return p.fileErrorFlag == 0;
}
