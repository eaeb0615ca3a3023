// Extra entry points of the test-only build of brivo_crdt: App's tests use them to put an
// object in the handle table and to watch when it is destroyed.

#include <atomic>

#include "crdt_engine/ffi/brivo_crdt_ffi.h"
#include "crdt_engine/ffi/crdt_handle_table.h"

namespace {

std::atomic<std::int32_t> liveObjects{0};

class HookObject final : public brivo::crdt::RefCounted {
public:
    HookObject() { liveObjects.fetch_add(1); }

private:
    ~HookObject() override { liveObjects.fetch_sub(1); }
};

}  // namespace

extern "C" {

BRIVO_CRDT_EXPORT uint64_t brivo_crdt_test_new_object(void)
{
    return brivo::crdt::HandleTable::instance().insert(brivo::crdt::makeRef<HookObject>());
}

BRIVO_CRDT_EXPORT int32_t brivo_crdt_test_live_objects(void) { return liveObjects.load(); }

}  // extern "C"
