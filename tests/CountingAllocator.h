// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The test program's own operator new, counting the allocations of one thread while a scope of
// it asks, so that a test can show that code allocates nothing. With SORVANE_NO_ALLOCATION_COUNT
// (the sanitizers bring an operator new of their own) nothing is counted.
class CountedAllocations
{
public:
    CountedAllocations();
    ~CountedAllocations();

    /** The allocations this thread made since the scope began. */
    long get() const noexcept;
};
