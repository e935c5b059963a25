/*
 * Tests the links between broadcasters and listeners and the batching of change notices. A
 * TBroadcaster keeps each listener only once and passes its owner as the sender, and each side
 * counts the other. Destroying either end unlinks it, and a broadcaster tells its listeners it is
 * being destroyed. TChangeNotify adds a callback and update scopes that hold back the modified
 * notice until the outermost scope ends.
 */
#include "canvas/UBroadcaster.h"
#include "canvas/UChangeNotify.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One call as a listener receives it: the sender, the notice id and which listener it was.
struct Received {
    const void* sender;
    QUuid id;
    int who;
};

TEST(Broadcaster, OrderDuplicatesAndRemovalDuringBroadcast)
{
    int owner = 0;
    std::vector<Received> log;
    TBroadcaster source(&owner);
    // Held by pointer so that first's callback, created before it, can refer to it and remove it.
    std::unique_ptr<TListener> second;
    TListener first([&](const void* s, const QUuid& id) {
        log.push_back({s, id, 1});
        source.RemoveListener(second.get());  // removed before its turn: not called
    });
    second = std::make_unique<TListener>([&](const void* s, const QUuid& id) { log.push_back({s, id, 2}); });

    source.AddListener(&first);
    // Adding the same listener twice keeps a single link, so the counts are 2 listeners and 1
    // source.
    source.AddListener(&first);  // already present
    source.AddListener(second.get());
    EXPECT_EQ(source.ListenerCount(), 2);
    EXPECT_EQ(first.SourceCount(), 1);

    source.Broadcast(&owner, Notification::GUID_Modified);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, 1);
    EXPECT_EQ(log[0].id, Notification::GUID_Modified);
    EXPECT_EQ(second->SourceCount(), 0);
}

TEST(Broadcaster, EitherEndMayGoFirst)
{
    int owner = 0;
    std::vector<QUuid> seen;
    TListener listener([&](const void* s, const QUuid& id) {
        EXPECT_EQ(s, &owner);
        seen.push_back(id);
    });
    {
        TBroadcaster source(&owner);
        source.AddListener(&listener);
    }
    // The broadcaster leaving scope sent exactly one notice, the destroying one, and dropped its
    // link from the listener.
    EXPECT_EQ(seen, std::vector<QUuid>{Notification::GUID_SourceDestroying});
    EXPECT_EQ(listener.SourceCount(), 0);

    TBroadcaster source(&owner);
    {
        TListener shortLived([](const void*, const QUuid&) {});
        source.AddListener(&shortLived);
        EXPECT_EQ(source.ListenerCount(), 1);
    }
    // The short-lived listener unlinked itself from the broadcaster when it was destroyed.
    EXPECT_EQ(source.ListenerCount(), 0);
}

TEST(ChangeNotify, UpdatesAreBatched)
{
    int owner = 0;
    int broadcasts = 0, callbacks = 0;
    TChangeNotify notify(&owner, [&] { ++callbacks; });
    TListener listener([&](const void* s, const QUuid& id) {
        EXPECT_EQ(s, &owner);
        EXPECT_EQ(id, Notification::GUID_Modified);
        ++broadcasts;
    });
    notify.AddListener(&listener);

    notify.Changed();
    EXPECT_EQ(broadcasts, 1);
    EXPECT_EQ(callbacks, 1);

    {
        // The changes made inside the nested scopes turn into a single broadcast and a single
        // callback when outer ends.
        TUpdateScope outer(notify);
        notify.Changed();
        {
            TUpdateScope inner(notify);
            notify.Changed();
        }
        EXPECT_EQ(broadcasts, 1);  // nothing until the outermost update ends
    }
    EXPECT_EQ(broadcasts, 2);
    EXPECT_EQ(callbacks, 2);

    { TUpdateScope nothingChanged(notify); }
    notify.EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(broadcasts, 2);
}

}  // namespace
