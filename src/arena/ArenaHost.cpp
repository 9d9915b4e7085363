/*
 * Keeps the one global pointer to the current arena host, without owning it.
 */
#include "arena/ArenaHost.h"

namespace {

ArenaHost* g_host = nullptr;

}  // namespace

ArenaHost::~ArenaHost()
{
    if (g_host == this) {
        g_host = nullptr;
    }
}

ArenaHost* ArenaHost::instance() { return g_host; }

void ArenaHost::set_instance(ArenaHost* host) { g_host = host; }
