/*
 * Parks objects the audio thread may still be reading, each with a block ticket, and frees them
 * once that block is past. Parked objects wait for a later collect(), which retire() calls only
 * when its own object can go at once.
 */
#include "looper/DeferredRelease.h"

void DeferredRelease::retire(std::shared_ptr<const void> object)
{
    if (object == nullptr)
        return;
    // Taken after the caller has unlinked the object, as Published::publish() does; a ticket taken
    // earlier could miss a block that still reads it.
    const auto ticket = epoch.getBlockTicket();
    if (epoch.isPastBlockBoundary(ticket))
    {
        object.reset();
        // The lock is not held here: collect() takes it itself, and the mutex is not recursive.
        collect();
        return;
    }
    std::lock_guard<std::mutex> g(lock);
    pending.emplace_back(ticket, std::move(object));
}

void DeferredRelease::collect()
{
    std::vector<std::shared_ptr<const void>> freed;
    {
        std::lock_guard<std::mutex> g(lock);
        for (auto it = pending.begin(); it != pending.end();)
        {
            if (epoch.isPastBlockBoundary(it->first))
            {
                freed.push_back(std::move(it->second));
                it = pending.erase(it);
            }
            else
                ++it;
        }
    }
    // Released outside the lock: a take's audio may be large.
}

std::size_t DeferredRelease::getNumPending() const
{
    std::lock_guard<std::mutex> g(lock);
    return pending.size();
}
