// Per-thread caches of freed memory blocks of one size, for the small hash-index arrays and the
// map nodes that the lists and maps create and drop by the million.
//
// Take hands out the most recently given block of the size, or a new one from the global
// allocator; Give keeps a block for the next Take, up to a fixed number per thread and size, and
// returns the rest to the global allocator. Each thread keeps its own chain, so no locking is
// needed; a block freed on another thread than the one that took it joins that thread's chain.
// When a thread ends, its cache returns every block it holds, and blocks given later on
// that thread (by objects destroyed after it) go straight back to the global allocator.
//
// Builds with the address sanitizer bypass the caches, so that it still sees every block freed.
#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KIVU_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIVU_BLOCK_CACHE 0
#endif
#endif
#ifndef KIVU_BLOCK_CACHE
#define KIVU_BLOCK_CACHE 1
#endif

namespace aqv_detail {

template <std::size_t Size, unsigned Limit>
class BlockCache {
    static_assert(Size >= sizeof(void*), "a cached block holds the link to the next one");

public:
    static void* Take() {
#if KIVU_BLOCK_CACHE
        Chain& chain = ms_chain;
        if (Link* block = chain.head) {
            chain.head = block->next;
            --chain.count;
            return block;
        }
#endif
        return ::operator new(Size);
    }

    static void Give(void* block) noexcept {
        if (!block) return;
#if KIVU_BLOCK_CACHE
        Chain& chain = ms_chain;
        if (chain.count < Limit && chain.state != State::Ended) {
            if (chain.state == State::Unused) Register(chain);
            Link* link = static_cast<Link*>(block);
            link->next = chain.head;
            chain.head = link;
            ++chain.count;
            return;
        }
#endif
        ::operator delete(block);
    }

private:
    struct Link {
        Link* next;
    };
    enum class State : unsigned char { Unused, Registered, Ended };
    // Trivially destructible, so that it stays readable while the thread's other objects are
    // destroyed; the drainer below empties it.
    struct Chain {
        Link* head;
        unsigned count;
        State state;
    };
    struct Drainer {
        ~Drainer() {
            Chain& chain = ms_chain;
            chain.state = State::Ended;
            while (Link* block = chain.head) {
                chain.head = block->next;
                ::operator delete(block);
            }
            chain.count = 0;
        }
    };

    // The first block kept on a thread constructs the thread's drainer, which runs at its end.
    static void Register(Chain& chain) noexcept {
        chain.state = State::Registered;
        static thread_local Drainer drainer;
        (void)drainer;
    }

    static inline thread_local constinit Chain ms_chain{nullptr, 0, State::Unused};
};

}  // namespace aqv_detail
