// A signature: bytes that stand for what decides a kept picture's pixels,
// compared byte for byte (a layered frame's recorded calls, draw_list.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "frame/controls.h"

// Appends a value's bytes to a signature.
template <class T> void addSignatureBytes(std::string &signature, const T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    signature.append(reinterpret_cast<const char *>(&value), sizeof value);
}
// Appends a text with its length (so that two texts never read as one).
void addSignatureText(std::string &signature, std::string_view text);

// What decides the pixels drawControl draws for these controls, in this
// order (kind, place, state, value, focus, caption, pictures, the captions'
// font). Empty when one is a picker: its drawing records where it was picked.
std::string controlsSignature(ControlRecord *const *controls, int32_t count);
