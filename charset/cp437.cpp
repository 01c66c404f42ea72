#include "charset/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "charset/utf8.h"

namespace {

// The characters that bytes 0x80 to 0xFF show in code page 437, the
// character set of the MS-DOS machines these lists were kept on.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80: Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88: ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90: É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98: ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0: á í ó ú ñ Ñ ª º
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8: ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8: ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0: └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8: ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8: ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0: α ß Γ π Σ σ µ τ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8: Φ Θ Ω δ ∞ φ ε ∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8: ° ∙ · √ ⁿ ² ■ NBSP
};

// What an MS-DOS screen shows for the control bytes 01h to 1Fh and 7Fh,
// which lists hold as those bytes: a text may give either.
constexpr char16_t kControlGlyphs[32] = {
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,  // 01: ☺ ☻ ♥ ♦ ♣ ♠ • ◘
    0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA,  // 09: ○ ◙ ♂ ♀ ♪ ♫ ☼ ►
    0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191,  // 11: ◄ ↕ ‼ ¶ § ▬ ↨ ↑
    0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x2302,  // 19: ↓ → ← ∟ ↔ ▲ ▼, 7F: ⌂
};

std::uint8_t ByteOfControlGlyph(std::size_t i) {
  return static_cast<std::uint8_t>(i < 31 ? i + 1 : 0x7F);
}

// The upper half and the glyphs of the controls sorted by character, for
// encoding.
using Pair = std::pair<char32_t, std::uint8_t>;
std::array<Pair, 160> SortedForms() {
  std::array<Pair, 160> pairs;
  for (std::size_t i = 0; i < 128; ++i) {
    pairs[i] = {kUpperHalf[i], static_cast<std::uint8_t>(0x80 + i)};
  }
  for (std::size_t i = 0; i < 32; ++i) pairs[128 + i] = {kControlGlyphs[i], ByteOfControlGlyph(i)};
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) {
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

std::optional<std::uint8_t> Cp437FromUnicode(char32_t code) {
  if (code < 0x80) return static_cast<std::uint8_t>(code);
  static const std::array<Pair, 160> sorted = SortedForms();
  auto found = std::lower_bound(sorted.begin(), sorted.end(), Pair{code, 0});
  if (found == sorted.end() || found->first != code) return std::nullopt;
  return found->second;
}

char32_t Cp437GlyphOf(std::uint8_t byte) {
  if (byte >= 0x01 && byte <= 0x1F) return kControlGlyphs[byte - 1];
  if (byte == 0x7F) return kControlGlyphs[31];
  return Cp437ToUnicode(byte);
}

void AppendCp437AsUtf8(std::uint8_t byte, std::string& out) {
  AppendUtf8(Cp437ToUnicode(byte), out);
}
