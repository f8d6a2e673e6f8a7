// Any byte stream, cut anywhere: the decoder never crashes, never yields a control code other
// than Backspace, Tab, Enter and Esc, and its extended keys are always two bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte chooses where the input pauses, so cut-off sequences get their turn.
  std::size_t step = size ? (data[0] % 7) + 1 : 1;
  for (std::size_t i = 0; i < bytes.size(); i += step) {
    decoder.Feed(bytes.substr(i, step));
    if (data[i] & 1) decoder.Flush();
    while (decoder.HasKey()) {
      KeyCode key = decoder.TakeKey();
      auto b = static_cast<unsigned char>(key[0]);
      if (key.size() == 2 ? b != 0 : key.size() != 1) std::abort();
      if (key.size() == 1 && (b == 0x7F || (b < 0x20 && b != 8 && b != 9 && b != 13 && b != 27))) {
        std::abort();
      }
    }
  }
  return 0;
}
