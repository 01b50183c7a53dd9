/*
 * Creates the one shared object on first call, thread-safely.
 */
#include "store/Diagnostics.h"

namespace yq {

Diagnostics &Diagnostics::instance()
{
    static Diagnostics diagnostics;
    return diagnostics;
}

} // namespace yq
