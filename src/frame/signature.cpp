/*
 * Builds byte signatures of controls, so that two draws can be compared byte for byte to tell
 * whether their pixels would match.
 */
#include "frame/signature.h"

void addSignatureText(std::string &signature, std::string_view text)
{
    // The length prefix keeps "ab" followed by "c" distinct from "a" followed by "bc".
    addSignatureBytes(signature, text.size());
    signature += text;
}

std::string controlsSignature(ControlRecord *const *controls, int32_t count)
{
    std::string signature;
    addSignatureBytes(signature, controlFont);
    for (int32_t i = 0; i < count; ++i) {
        const ControlRecord *c = controls[i];
        if (c == nullptr) {
            // The '-' marks an empty slot, so later controls keep distinct positions.
            signature += '-';
            continue;
        }
        // One picker anywhere makes the whole signature empty.
        if (c->kind == kindHorizontalPicker || c->kind == kindVerticalPicker) return {};
        for (const int32_t v : {c->kind, c->left, c->right, c->bottom, c->top, c->state, c->value, c->pictureWidth,
                                c->pictureHeight, static_cast<int32_t>(c->focused)})
            addSignatureBytes(signature, v);
        addSignatureBytes(signature, c->pictureOff);
        addSignatureBytes(signature, c->pictureOn);
        addSignatureText(signature, c->caption);
    }
    return signature;
}
