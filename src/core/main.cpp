#include "core/main.h"

#include "core/console.h"

namespace rx {

int console_main(const Edition& edition) {
  (void)edition;
  return 0;
}

}  // namespace rx
