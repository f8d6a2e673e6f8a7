// What the export checks read their outputs back with: a CSV table, clean UTF-8, an amount.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_text.h"

using Records = std::vector<std::vector<std::string>>;

// Well-formed CSV of ";" fields and CR LF records, quoted as RFC 4180 quotes; nullopt otherwise.
inline std::optional<Records> CsvRecords(std::string_view t) {
  Records records;
  std::vector<std::string> record;
  std::size_t i = 0;
  while (i < t.size()) {
    std::string field;
    if (t[i] == '"') {
      for (++i;; ++i) {
        if (i >= t.size()) return std::nullopt;
        if (t[i] != '"') {
          field += t[i];
        } else if (i + 1 < t.size() && t[i + 1] == '"') {
          field += t[++i];
        } else {
          ++i;
          break;
        }
      }
    } else {
      for (; i < t.size() && t[i] != ';' && t[i] != '\r' && t[i] != '\n'; ++i) {
        if (t[i] == '"') return std::nullopt;
        field += t[i];
      }
    }
    record.push_back(std::move(field));
    if (i < t.size() && t[i] == ';') {
      ++i;
      if (i == t.size()) return std::nullopt;
    } else if (t.compare(i, 2, "\r\n") == 0) {
      i += 2;
      records.push_back(std::move(record));
      record.clear();
    } else {
      return std::nullopt;  // a bare CR or LF, or the end without a line end
    }
  }
  return records;
}

// UTF-8 without C1 controls; the C0 controls and DEL are allowed when asked.
inline bool CleanUtf8(std::string_view text, bool controlsAllowed) {
  std::string rest;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 || b == 0x7F) && (controlsAllowed || c == '\n')) continue;
    rest += c;
  }
  return EscapeControls(rest) == rest;
}

// "1234,56" or "-0.05": the cents; nullopt when the text is no such amount.
inline std::optional<int64_t> Cents(std::string_view t, char mark, bool signAllowed) {
  const bool negative = signAllowed && !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  if (t.size() < 4 || t[t.size() - 3] != mark || t.size() > 19) return std::nullopt;
  int64_t value = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (k == t.size() - 3) continue;
    if (t[k] < '0' || t[k] > '9') return std::nullopt;
    value = value * 10 + (t[k] - '0');
  }
  if (t.size() > 4 && t[0] == '0') return std::nullopt;
  return negative ? -value : value;
}
