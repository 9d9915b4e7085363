/*
 * Keeps the registered host in one file-local pointer, which a host being destroyed clears only if
 * it is still the registered one.
 */
#include "arena/PurplePickupHost.h"

namespace {

PurplePickupHost* g_host = nullptr;

}  // namespace

PurplePickupHost::~PurplePickupHost()
{
    if (g_host == this) {
        g_host = nullptr;
    }
}

PurplePickupHost* PurplePickupHost::instance()
{
    return g_host;
}

void PurplePickupHost::set_instance(PurplePickupHost* host)
{
    g_host = host;
}
