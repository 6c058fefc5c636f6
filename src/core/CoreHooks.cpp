#include "core/CoreHooks.h"

namespace telvaran {

CoreHooks& Hooks() {
    static CoreHooks hooks;
    return hooks;
}

} // namespace telvaran
