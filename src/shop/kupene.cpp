#include "shop/kupene.h"

#include <algorithm>

namespace mnau::game::kupene {

// Item 1 is everyone's from the start, also in a save whose string went missing.
bool vlastni(const std::string& kupene, char d) { return d == '1' || kupene.find(d) != std::string::npos; }

void vyber(std::string& kupene, char d) {
  std::erase(kupene, d);
  kupene.push_back(d);
}

}  // namespace mnau::game::kupene
