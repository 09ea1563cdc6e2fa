// SPDX-License-Identifier: GPL-3.0-or-later
#include "CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    thread_local long numAllocations = 0;
} // namespace

// Kept apart from the code it counts, so that no call of it is inlined against a free().
#if ! SORVANE_NO_ALLOCATION_COUNT
void* operator new (std::size_t size)
{
    if (counting)
        ++numAllocations;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
#endif

CountedAllocations::CountedAllocations()
{
    numAllocations = 0;
    counting = true;
}

CountedAllocations::~CountedAllocations() { counting = false; }

long CountedAllocations::get() const noexcept { return numAllocations; }
