#include "shop/kupene.h"

#include <algorithm>

namespace mnau::game::kupene {

bool vlastni(const std::string& kupene, char d) { return kupene.find(d) != std::string::npos; }

void vyber(std::string& kupene, char d) {
  std::erase(kupene, d);
  kupene.push_back(d);
}

}  // namespace mnau::game::kupene
