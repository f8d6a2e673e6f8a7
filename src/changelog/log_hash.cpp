/*
 * Computes SHA-256 through a libcrypto loaded at run time, and splits a log line into the bytes
 * its own hash covers and the hash it states. HashesOfLine joins the two halves: it cuts the line,
 * then hashes the covered part, so that a caller can compare the computed value with the stated
 * one. Failing to hash throws, while a line that does not end in a hash member gives nullopt.
 */
#include "changelog/log_hash.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "changelog/log_schema.h"
#include "platform/shared_library.h"

namespace {

// libcrypto is loaded when the first hash is made: commands that write or check no change
// log (printing, the exports) do not pay for loading and relocating it when they start.
constexpr const char* CRYPTO_LIBRARY = "libcrypto.so.3";
// One list drives both the pointer declarations and the loading, so a function added here gets
// both.
#define SALDIMORA_CRYPTO_FUNCTIONS(X) \
  X(EVP_MD_CTX_new)                   \
  X(EVP_MD_CTX_free)                  \
  X(EVP_MD_fetch)                     \
  X(EVP_MD_free)                      \
  X(EVP_DigestInit_ex)                \
  X(EVP_DigestUpdate)                 \
  X(EVP_DigestFinal_ex)

struct CryptoLibrary {
// The type comes from the OpenSSL header, so a pointer cannot drift from its declaration; the ::
// reaches the global function past the member of the same name.
#define SALDIMORA_DECLARE(name) decltype(&::name) name = nullptr;
  SALDIMORA_CRYPTO_FUNCTIONS(SALDIMORA_DECLARE)
#undef SALDIMORA_DECLARE
  bool ok = true;
  CryptoLibrary() {
// The load stands before && ok so that a failed one does not skip the rest, and one failure keeps
// ok false.
#define SALDIMORA_LOAD(name) ok = LoadFunction(CRYPTO_LIBRARY, #name, name) && ok;
    SALDIMORA_CRYPTO_FUNCTIONS(SALDIMORA_LOAD)
#undef SALDIMORA_LOAD
  }
};

const CryptoLibrary& Crypto() {
  static const CryptoLibrary library;
  return library;
}

}  // namespace

// One context, its digest fetched once, serves every hash of the thread: --verify hashes every
// line of every log.
std::string Sha256HexOf(std::initializer_list<std::string_view> pieces) {
  struct Context {
    const CryptoLibrary& crypto = Crypto();
    // Members initialise in declaration order, so crypto has to stand above the two that call
    // through it. Both stay null when the library did not load.
    EVP_MD* sha256 = crypto.ok ? crypto.EVP_MD_fetch(nullptr, "SHA256", nullptr) : nullptr;
    EVP_MD_CTX* context = crypto.ok ? crypto.EVP_MD_CTX_new() : nullptr;
    ~Context() {
      if (context) crypto.EVP_MD_CTX_free(context);
      if (sha256) crypto.EVP_MD_free(sha256);
    }
  };
  thread_local Context c;
  const CryptoLibrary& crypto = c.crypto;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // The null checks come first: without the library the function pointers are not called. Each
  // init starts a new digest, so nothing of an earlier hash remains in the shared context.
  bool done = c.sha256 && c.context && crypto.EVP_DigestInit_ex(c.context, c.sha256, nullptr) == 1;
  for (std::string_view piece : pieces)
    done = done && crypto.EVP_DigestUpdate(c.context, piece.data(), piece.size()) == 1;
  if (!done || crypto.EVP_DigestFinal_ex(c.context, digest.data(), &length) != 1)
    throw std::runtime_error("SHA-256 nicht verfügbar");
  static constexpr char HEX[] = "0123456789abcdef";
  // Two digits per byte: 32 bytes give 64 characters, and a byte 0xAF becomes "af".
  std::string out(2 * length, '0');
  for (unsigned int i = 0; i < length; ++i) {
    out[2 * i] = HEX[digest[i] >> 4];
    out[2 * i + 1] = HEX[digest[i] & 0x0F];
  }
  return out;
}

std::string Sha256Hex(std::string_view bytes) {
  return Sha256HexOf({bytes});
}

std::optional<HashCut> CutAtHash(std::string_view line) {
  constexpr std::string_view HASH_MEMBER = log_schema::MemberOpening<log_schema::HASH>::TEXT;
  const std::size_t at = line.rfind(HASH_MEMBER);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view tail = line.substr(at + HASH_MEMBER.size());
  // For {"nr":1,"hash":"ab"} covered is {"nr":1 and stated is ab. Both are views into line, which
  // must outlive them.
  if (tail.size() < 2 || tail.substr(tail.size() - 2) != "\"}") return std::nullopt;
  return HashCut{line.substr(0, at), tail.substr(0, tail.size() - 2)};
}

std::optional<LineHashes> HashesOfLine(std::string_view line) {
  const std::optional<HashCut> cut = CutAtHash(line);
  if (!cut) return std::nullopt;
  // The cut took the closing brace away, but the hash covers it; passing it as a second piece
  // avoids copying the line.
  return LineHashes{Sha256HexOf({cut->covered, "}"}), std::string(cut->stated)};
}
