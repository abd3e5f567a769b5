/*
 * Translates between stored key codes, X keysyms, keysym names and typed text. Two constant tables
 * are scanned row by row: one pairs positions with keysyms and serves both directions, the other
 * gives X keycodes directly for a few function keys. Names and text go through libxkbcommon and do
 * not touch the tables. Input without a match gives none, or an empty string for text.
 */
#include "platform/hotkeys/KeyCodeTable.h"

#include <QString>
#include <xkbcommon/xkbcommon.h>

namespace {
// Shared by both tables, but in kFallbacks the second field holds an X keycode, not a keysym.
struct Row {
    quint32 virtualKeyCode;
    xkb_keysym_t keysym;
};

// ANSI key positions and the keysym each types on a US layout. The Print Screen key of a
// PC keyboard sits where the F13 code is, so 105 stands for Print (the customary
// screenshot key on Linux desktops), and Insert takes the Help position, 114.
constexpr Row kRows[] = {
    {0, XKB_KEY_a},
    {1, XKB_KEY_s},
    {2, XKB_KEY_d},
    {3, XKB_KEY_f},
    {4, XKB_KEY_h},
    {5, XKB_KEY_g},
    {6, XKB_KEY_z},
    {7, XKB_KEY_x},
    {8, XKB_KEY_c},
    {9, XKB_KEY_v},
    {11, XKB_KEY_b},
    {12, XKB_KEY_q},
    {13, XKB_KEY_w},
    {14, XKB_KEY_e},
    {15, XKB_KEY_r},
    {16, XKB_KEY_y},
    {17, XKB_KEY_t},
    {18, XKB_KEY_1},
    {19, XKB_KEY_2},
    {20, XKB_KEY_3},
    {21, XKB_KEY_4},
    {22, XKB_KEY_6},
    {23, XKB_KEY_5},
    {24, XKB_KEY_equal},
    {25, XKB_KEY_9},
    {26, XKB_KEY_7},
    {27, XKB_KEY_minus},
    {28, XKB_KEY_8},
    {29, XKB_KEY_0},
    {30, XKB_KEY_bracketright},
    {31, XKB_KEY_o},
    {32, XKB_KEY_u},
    {33, XKB_KEY_bracketleft},
    {34, XKB_KEY_i},
    {35, XKB_KEY_p},
    {36, XKB_KEY_Return},
    {37, XKB_KEY_l},
    {38, XKB_KEY_j},
    {39, XKB_KEY_apostrophe},
    {40, XKB_KEY_k},
    {41, XKB_KEY_semicolon},
    {42, XKB_KEY_backslash},
    {43, XKB_KEY_comma},
    {44, XKB_KEY_slash},
    {45, XKB_KEY_n},
    {46, XKB_KEY_m},
    {47, XKB_KEY_period},
    {48, XKB_KEY_Tab},
    {49, XKB_KEY_space},
    {50, XKB_KEY_grave},
    {51, XKB_KEY_BackSpace},
    {53, XKB_KEY_Escape},
    {64, XKB_KEY_F17},
    {65, XKB_KEY_KP_Decimal},
    {67, XKB_KEY_KP_Multiply},
    {69, XKB_KEY_KP_Add},
    {75, XKB_KEY_KP_Divide},
    {76, XKB_KEY_KP_Enter},
    {78, XKB_KEY_KP_Subtract},
    {79, XKB_KEY_F18},
    {80, XKB_KEY_F19},
    {81, XKB_KEY_KP_Equal},
    {82, XKB_KEY_KP_0},
    {83, XKB_KEY_KP_1},
    {84, XKB_KEY_KP_2},
    {85, XKB_KEY_KP_3},
    {86, XKB_KEY_KP_4},
    {87, XKB_KEY_KP_5},
    {88, XKB_KEY_KP_6},
    {89, XKB_KEY_KP_7},
    {90, XKB_KEY_F20},
    {91, XKB_KEY_KP_8},
    {92, XKB_KEY_KP_9},
    {96, XKB_KEY_F5},
    {97, XKB_KEY_F6},
    {98, XKB_KEY_F7},
    {99, XKB_KEY_F3},
    {100, XKB_KEY_F8},
    {101, XKB_KEY_F9},
    {103, XKB_KEY_F11},
    {105, XKB_KEY_Print},
    {106, XKB_KEY_F16},
    {107, XKB_KEY_F14},
    {109, XKB_KEY_F10},
    {111, XKB_KEY_F12},
    {113, XKB_KEY_F15},
    {114, XKB_KEY_Insert},
    {115, XKB_KEY_Home},
    {116, XKB_KEY_Prior},
    {117, XKB_KEY_Delete},
    {118, XKB_KEY_F4},
    {119, XKB_KEY_End},
    {120, XKB_KEY_F2},
    {121, XKB_KEY_Next},
    {122, XKB_KEY_F1},
    {123, XKB_KEY_Left},
    {124, XKB_KEY_Right},
    {125, XKB_KEY_Down},
    {126, XKB_KEY_Up},
};
// X keycodes (evdev key number + 8) of F14 to F20 for keymaps without their keysyms.
constexpr Row kFallbacks[] = {{107, 192}, {113, 193}, {106, 194}, {64, 195},
                              {79, 196},  {80, 197},  {90, 198}};
} // namespace

namespace KeyCodeTable {

// The result is a keycode and must not be passed on as a keysym, despite the field it comes from.
// 107 (F14) gives 192, which is evdev key 184 plus 8.
std::optional<quint32> fallbackXKeyCode(quint32 virtualKeyCode) {
    for (const Row& r : kFallbacks)
        if (r.virtualKeyCode == virtualKeyCode)
            return r.keysym;
    return std::nullopt;
}

// Code 0 is a real key (A), so a missing row is reported as none and not as 0. Codes in the gaps
// of the table, such as 10 or 52, give none.
std::optional<quint32> keysym(quint32 virtualKeyCode) {
    for (const Row& r : kRows)
        if (r.virtualKeyCode == virtualKeyCode)
            return r.keysym;
    return std::nullopt;
}

std::optional<quint32> virtualKeyCode(quint32 sym) {
    // The table lists letters in lower case, and both alphabets are contiguous, so one offset
    // folds them: Q (0x51) becomes q (0x71) and gives 12. Other shifted symbols are not folded;
    // the exclamation mark gives none although it shares the 1 key.
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z)
        sym += XKB_KEY_a - XKB_KEY_A;
    // Each keysym stands in one row only, so this exactly reverses keysym(). Keypad digits have
    // keysyms of their own: 1 gives 18, KP_1 gives 83.
    for (const Row& r : kRows)
        if (r.keysym == sym)
            return r.virtualKeyCode;
    return std::nullopt;
}

std::optional<quint32> keysymFromName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    // The exact spelling goes first because case can matter: "A" and "a" name different keysyms.
    // Only when that fails is case ignored, so "print" still finds Print.
    xkb_keysym_t sym = xkb_keysym_from_name(utf8.constData(), XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol)
        sym = xkb_keysym_from_name(utf8.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (sym == XKB_KEY_NoSymbol)
        return std::nullopt;
    return sym;
}

QString keysymText(quint32 sym) {
    char buffer[16] = {};
    // The returned length includes the terminating zero: "a" gives 2, a keysym without text 0, a
    // buffer too small -1. So 1 or less means there is no text.
    const int n = xkb_keysym_to_utf8(sym, buffer, sizeof buffer);
    if (n <= 1)
        return {};
    // Leaves out the terminating zero, which would otherwise become a character of the string: for
    // é, n is 3 and two bytes are decoded.
    const QString text = QString::fromUtf8(buffer, n - 1);
    // Control characters (Return, Tab, Escape, ...) are not a key's visible text.
    if (text.size() == 1 && text.at(0).category() == QChar::Other_Control)
        return {};
    return text;
}

} // namespace KeyCodeTable
