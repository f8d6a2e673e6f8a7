/*
 * Loads and saves the program settings, and asks for the display and printer types when loading
 * fails. Failures are reported through the return value and p.fileErrorFlag. FirstRunSetup changes
 * the settings in memory only; saving them takes a call of WriteConfiguration.
 */
#include "shell/configuration.h"

#include <string>
#include <utility>

#include "platform/cp437.h"
#include "screen/window_guard.h"
#include "screen/yes_no.h"
#include "shell/program.h"

// Sets the flag but does not clear it, so an earlier error stays visible after a successful load.
// A missing item still returns true, which keeps ReadConfiguration from starting the setup.
bool LoadConfiguration(Program& p) {
  FileResult<ConfigurationRead> read = ReadConfigurationFile(p.files(), p.settings);
  if (!read.ok()) {
    p.fileErrorFlag = 1;
    return false;
  }
  p.settings = std::move(read->settings);
  if (read->itemError != 0) p.fileErrorFlag = 1;
  return true;
}

void ReadConfiguration(Program& p) {
  if (!LoadConfiguration(p)) FirstRunSetup(p);
}

void FirstRunSetup(Program& p) {
  Screen& s = p.screen;
  p.settings.dataDirectory.clear();

  // Six bands of four rows in the colours 10 to 15: alike on a monochrome display.
  const std::string bar(80, static_cast<char>(0xDB));
  // Band 1 fills rows 1 to 4 in colour 10, band 6 rows 21 to 24 in colour 15.
  for (int band = 1; band <= 6; ++band) {
    for (int k = 1; k <= 4; ++k) s.PrintAt((band - 1) * 4 + k, 1, bar, 9 + band, 0);
  }

  WindowGuard test(s, 6, 13, 13, 52, 7, 0, FRAME_HALF_SIDES, SHADOW_RIGHT);
  s.PrintWindowTitle(TITLE_TOP_CENTRE, " Bildschirmadaptertest ", 0, 7);
  s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " J / N ", 0, 7);
  s.PrintCentredInWindow(2, "Sehen Sie im Hintergrund sechs farblich oder"_cp, 15, 0);
  s.PrintCentredInWindow(4, "in der Helligkeit abgesetzte Querbalken ?"_cp, 15, 0);
  s.PrintCentredInWindow(6, "Dann drücken Sie die J-Taste für ja."_cp, 15, 0);
  s.PrintCentredInWindow(8, "Sehen Sie aber nur einen einfarbigen Hintergrund"_cp, 15, 0);
  s.PrintCentredInWindow(10, "dann drücken Sie N für nein."_cp, 15, 0);
  // Esc is not in J_OR_N, so the question cannot be skipped.
  p.settings.isColour = AskYesNo(s, J_OR_N) == Answer::Yes ? 1 : 0;
  test.Close();

  WindowGuard printer(s, 6, 13, 13, 52, 7, 0, FRAME_HALF_SIDES, SHADOW_RIGHT);
  s.PrintWindowTitle(TITLE_TOP_CENTRE, " Druckereinstellung ", 0, 7);
  s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " drücken Sie 1,2 oder 3 "_cp, 0, 7);
  s.PrintCentredInWindow(2, "Welchen Druckertyp verwenden Sie ?", 15, 0);
  s.PrintCentredInWindow(5, "1 = Epson oder IBM kompatible Drucker", 15, 0);
  s.PrintCentredInWindow(7, "2 = HP-DeskJet und kompatible Drucker", 15, 0);
  s.PrintCentredInWindow(9, "3 = Sonstige Drucker", 15, 0);
  // WaitKey returns the position in "123" counted from 1, which equals the digit pressed.
  p.settings.printerType = static_cast<int16_t>(s.WaitKey("123"));
}

bool WriteConfiguration(Program& p) {
  p.fileErrorFlag = 0;
  if (WriteConfigurationFile(p.files(), p.settings).ok()) return true;
  p.fileErrorFlag = 1;
  return false;
}
