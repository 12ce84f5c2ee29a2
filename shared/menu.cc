#include "shared/menu.h"

namespace shared {

void MenuBar(int16_t, int16_t, int16_t&, const std::vector<std::string>&, int16_t& choice, int16_t,
             int16_t, const std::string&, int16_t, int16_t) {
  choice = 0;
}
void PullDownMenu(int16_t&, int16_t&, int16_t, int16_t, int16_t&, const std::string&,
                  const std::vector<std::string>&, int16_t& choice, int16_t& sideways, int16_t&,
                  int16_t, const std::string&, int16_t, int16_t) {
  choice = 0;
  sideways = 0;
}

}  // namespace shared
