#pragma once
// The owned-items strings (kupene_ciary, kupene_macky): one decimal digit per owned item,
// the last digit the selected one. Every change of them goes through here.
#include <string>

namespace mnau::game::kupene {

// Whether the item numbered by digit d is owned (item 1 always is).
bool vlastni(const std::string& kupene, char d);
// Selects item d: its digit moves to the end, and an item not yet owned is added there.
void vyber(std::string& kupene, char d);

}  // namespace mnau::game::kupene
