/*
 * Runs the world's life cycle: objects are staged, adopted into the live list, driven once per
 * frame and freed in two stages. Creation and cloning fill a Staging with objects the world cannot
 * see yet, and adopt() then moves them in and sends awake and onEnable. From there a component
 * waits in the start queue, and runStarts() puts it on the update lists that frame() walks.
 * Destruction first marks and queues; flushDestroyed() sends the farewell hooks and frees memory
 * later, so raw pointers held in lists stay valid during a pass. Hooks may call back into nearly
 * all of this, which is why flags are set before hooks run and lists are copied, swapped or walked
 * by index.
 */
#include "engine/core/runtime.hpp"

#include <algorithm>
#include <array>

#include "engine/core/scene_loader.hpp"

namespace engine {

// Returns 0, 1, 2 and so on, one new key per call. The numbers follow the order of the calls, so
// they mean nothing outside the current process.
size_t nextTypeKey() {
    static size_t next = 0;
    return next++;
}

Runtime::Runtime(const Registry& registry, std::string assetsDir)
    : registry_(registry),
      assets_(std::make_unique<AssetStore>(std::move(assetsDir))),
      scheduler_(std::make_unique<Scheduler>(*this, time_, log_)),
      scenes_(std::make_unique<SceneLoading>(*this)) {
    // The trace asks for the clock through this callback, so it gets the frame and time current at
    // that moment. It captures this, so the Runtime must stay at its address.
    trace_.setClock([this](uint64_t& frame, double& t) {
        frame = time_.frameCount();
        t = time_.time();
    });
    // Warnings and worse are mirrored into the trace while it is enabled. The text is copied into
    // a string of its own because a string_view does not own its characters.
    log_.setListener([this](LogLevel level, std::string_view text) {
        if (level >= LogLevel::Warning && trace_.enabled())
            trace_.event("log", {{"level", logLevelName(level)}, {"text", std::string(text)}});
    });
}

Runtime::~Runtime() {
    // Free without notifications: the owner chose not to shut down.
    scheduler_.reset();
    scenes_->cancelAll();
    // No code from here on may reach for the scheduler, which is already null.
    kept_.clear();
    for (auto& o : objects_)
        for (auto& c : o->components_) c->dead_ = true;
    objects_.clear();
    // Systems go after the objects, so they still exist while component destructors run.
    systems_.clear();
}

const std::string& Runtime::assetsDir() const { return assets_->dir(); }

// Outside a frame, destroy() takes effect at once. Called from a lifecycle hook that runs outside a frame
// (awake during an instantiation, say) it would free objects the caller still holds, so there it waits for
// the end of the next frame, like any destroy() made inside one.
struct Runtime::DeferDestruction {
    // A counter rather than a flag, because guards nest: an awake that instantiates opens a second
    // one, and closing it must not end the outer one. destroy() flushes at once only when the
    // count is zero and no frame is running.
    Runtime& rt;
    explicit DeferDestruction(Runtime& r) : rt(r) { ++rt.deferDepth_; }
    // Only lowers the count. Anything queued meanwhile stays queued until the next
    // flushDestroyed().
    ~DeferDestruction() { --rt.deferDepth_; }
};

// ---------------------------------------------------------------- objects

std::unique_ptr<SceneObject> Runtime::newStagedObject(std::string name) {
    // The object takes its serial here, but its components get theirs in adopt(). The staging
    // scene number stands until adoption replaces it.
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    o->serial_ = nextSerial_++;
    o->scene_ = kStagingScene;
    return o;
}

SceneObject* Runtime::createObject(std::string name, Transform* parent) {
    Staging st;
    auto o = newStagedObject(std::move(name));
    SceneObject* p = o.get();
    // The Staging takes ownership; p stays good because moving a unique_ptr does not move the
    // object it points to.
    st.objects.push_back(std::move(o));
    st.roots.push_back(p);
    adopt(st, parent ? parent->object().scene_ : scenes_->activeScene().buildIndex);
    if (parent) p->transform().setParent(parent, false);
    return p;
}

// Brings staged objects into the world in strict order: systems prepare, scene and serials are
// set, active flags settle, ownership moves to objects_, hooks run, and systems hear of the new
// hierarchy last. Leaves st.objects empty; st.roots still holds plain pointers.
void Runtime::adopt(Staging& st, int scene) {
    DeferDestruction guard(*this);
    worldChanged();
    for (auto& o : st.objects)
        for (auto& s : systems_) s->prepare(*o);
    for (auto& o : st.objects) {
        o->scene_ = scene;
        o->registered_ = true;
        // Serials are dealt at adoption, and runStarts() sorts by them. A kept copy built early
        // but taken late therefore updates after components that joined in between.
        for (auto& c : o->components_) c->serial_ = nextSerial_++;
    }
    // Active flags first, so awake sees the final hierarchy.
    for (SceneObject* r : st.roots) r->refreshActive(true);
    // The outermost call uses the shared list to save an allocation. An awake that instantiates
    // re-enters adopt() while that list is being walked, so nested calls need one of their own.
    std::vector<SceneObject*> nested;
    std::vector<SceneObject*>& order = adoptDepth_ == 0 ? adoptOrder_ : nested;
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{++adoptDepth_};
    order.clear();
    order.reserve(st.objects.size());
    // Plain pointers are gathered before ownership moves. The hooks below may add to objects_ and
    // reallocate it, so the walk must not iterate that vector.
    for (auto& o : st.objects) order.push_back(o.get());
    for (auto& o : st.objects) objects_.push_back(std::move(o));
    st.objects.clear();
    // Creation order of the staged objects is parents before children, so this is a pre-order walk.
    for (SceneObject* o : order) {
        // Objects that are inactive now are passed over; objectActivationChanged() wakes their
        // components when they first become active.
        if (!o->activeInHierarchy_ || o->destroyPending_) continue;
        // Walked by index with the size read again each turn, since an awake may attach another
        // component to this object. One that was already woken by componentAttached() is skipped
        // through its flags.
        for (size_t i = 0; i < o->components_.size() && !o->destroyPending_; ++i) {
            Component& c = *o->components_[i];
            if (!c.awoken_ && !c.destroyed_) {
                c.awoken_ = true;
                c.awake();
            }
            // Checked again after awake, which may have disabled or destroyed the component or
            // hidden the object.
            if (c.enabled_ && !c.enableSent_ && !c.destroyed_ && o->activeInHierarchy_) enableComponent(c);
        }
    }
    for (SceneObject* o : order)
        if (!o->destroyPending_)
            for (auto& s : systems_) s->hierarchyChanged(*o);
}

// Handles a component added to an object. If the object is active, awake and onEnable run before
// this returns, while start waits for runStarts(). On an inactive object both hooks wait for
// activation.
void Runtime::componentAttached(Component& c) {
    DeferDestruction guard(*this);
    worldChanged();
    c.serial_ = nextSerial_++;
    SceneObject& o = c.object();
    if (o.activeInHierarchy_ && !o.destroyPending_) {
        c.awoken_ = true;
        c.awake();
        if (c.enabled_ && !c.destroyed_ && o.activeInHierarchy_) enableComponent(c);
    }
    for (auto& s : systems_) s->hierarchyChanged(o);
}

// Sends onEnable and, the first time, queues the component for start. The flags are set before the
// hook, so a component that disables itself inside onEnable is seen as enabled and gets its
// matching onDisable. startQueued_ keeps it from being queued twice.
void Runtime::enableComponent(Component& c) {
    c.enableSent_ = true;
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
    c.onEnable();
}

// The flag drops before the hook, so runPass() skips the component from this moment and a repeated
// disable inside onDisable sends nothing.
void Runtime::disableComponent(Component& c) {
    c.enableSent_ = false;
    c.onDisable();
}

// enableSent_ is the last state announced and enabled_ the one wanted; a hook goes out only when
// they differ. On an inactive object nothing is sent, and activation later acts on whatever
// enabled_ says by then.
void Runtime::componentEnabledChanged(Component& c) {
    DeferDestruction guard(*this);
    SceneObject& o = c.object();
    if (!o.activeInHierarchy_ || c.destroyed_) return;
    if (c.enabled_ && !c.enableSent_)
        enableComponent(c);
    else if (!c.enabled_ && c.enableSent_)
        disableComponent(c);
    for (auto& s : systems_) s->hierarchyChanged(o);
}

void Runtime::objectActivationChanged(SceneObject& root, bool nowActive) {
    DeferDestruction guard(*this);
    // Collect the objects whose state flips, then notify them parents first. The list is kept from one
    // change to the next: showing or hiding an object allocates nothing once the lists have grown.
    if (flipScratch_.size() <= flipDepth_) flipScratch_.emplace_back();
    std::vector<SceneObject*>& flipped = flipScratch_[flipDepth_];
    flipped.clear();
    // Raises the depth while hooks run, so an object shown or hidden from inside onEnable collects
    // into the next list and leaves the one being walked here alone.
    struct Nest {
        size_t& depth;
        explicit Nest(size_t& d) : depth(d) { ++depth; }
        ~Nest() { --depth; }
    } nest(flipDepth_);
    // Settles the flags of the whole subtree before any hook runs. When a parent is shown, a child
    // with its own activeSelf_ off stays inactive and does not enter the list, and neither does
    // anything below it.
    auto walk = [&](auto& self, SceneObject& o, bool parentActive) -> void {
        bool was = o.activeInHierarchy_;
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        if (was != o.activeInHierarchy_) flipped.push_back(&o);
        for (Transform* ch : o.transform_.children()) self(self, ch->object(), o.activeInHierarchy_);
    };
    bool parentActive = !root.transform_.parent() || root.transform_.parent()->object().activeInHierarchy_;
    walk(walk, root, parentActive);
    (void)nowActive;
    if (!flipped.empty()) worldChanged();
    for (SceneObject* o : flipped) {
        if (o->destroyPending_) continue;
        // Goes by the state now, not the one seen while collecting: an earlier hook may have
        // flipped the object back. enableSent_ and awoken_ stop that from sending a hook twice.
        if (o->activeInHierarchy_) {
            for (size_t i = 0; i < o->components_.size() && !o->destroyPending_ && o->activeInHierarchy_;
                 ++i) {
                Component& c = *o->components_[i];
                if (c.destroyed_) continue;
                if (!c.awoken_) {
                    c.awoken_ = true;
                    c.awake();
                }
                if (c.enabled_ && !c.enableSent_ && o->activeInHierarchy_) enableComponent(c);
            }
        } else {
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                // Hiding an object stops the routines of all its components, even disabled ones.
                // componentEnabledChanged() makes no such call when a single component is switched
                // off.
                scheduler_->stopAllRoutines(c);
                if (c.enableSent_) disableComponent(c);
            }
        }
        if (!o->destroyPending_)
            for (auto& s : systems_) s->hierarchyChanged(*o);
    }
}

void Runtime::hierarchyChanged(SceneObject& o) {
    // A staged object only refreshes its flags. Hooks and systems must not hear of it before
    // adopt().
    if (!o.registered_) {
        Transform* p = o.transform_.parent();
        o.refreshActive(!p || p->object().activeInHierarchy_);
        return;
    }
    // A child belongs to its parent's scene.
    if (Transform* p = o.transform_.parent()) {
        int scene = p->object().scene_;
        auto setScene = [&](auto& self, SceneObject& x) -> void {
            x.scene_ = scene;
            for (Transform* c : x.transform_.children()) self(self, c->object());
        };
        if (o.scene_ != scene) setScene(setScene, o);
    }
    Transform* p = o.transform_.parent();
    bool parentActive = !p || p->object().activeInHierarchy_;
    // Moving an active object under a hidden parent makes the wanted state false while the current
    // one is true, so it takes the activation path, which tells the systems itself. Otherwise they
    // are told here.
    if ((parentActive && o.activeSelf_) != o.activeInHierarchy_)
        objectActivationChanged(o, parentActive && o.activeSelf_);
    else
        for (auto& s : systems_) s->hierarchyChanged(o);
}

// Supplies an unadopted instance, from the kept copies if there are any, else freshly built.
// Ownership lands in st and the returned root is a plain pointer into it. Returns null when the
// build fails, after reporting the error.
SceneObject* Runtime::buildOrTake(std::string_view resourcePath, std::unique_ptr<Staging>& st) {
    if (auto it = kept_.find(resourcePath); it != kept_.end() && !it->second.empty()) {
        st = std::move(it->second.back());
        it->second.pop_back();
        return st->roots.front();
    }
    st = std::make_unique<Staging>();
    SceneLoader loader(*this, *assets_);
    SceneObject* root = loader.buildTemplate(resourcePath, *st);
    if (!root) scenes_->failLoad(loader.error());
    return root;
}

// Tops the stock up to count rather than adding count: with 3 kept, asking for 5 builds 2, and
// asking for 2 builds none. A failed build ends the loop, and the result is the number really
// kept.
int Runtime::keepInstances(std::string_view resourcePath, int count) {
    auto it = kept_.find(resourcePath);
    if (it == kept_.end())
        it = kept_.emplace(std::string(resourcePath), std::vector<std::unique_ptr<Staging>>{}).first;
    auto& copies = it->second;
    while (static_cast<int>(copies.size()) < count) {
        auto st = std::make_unique<Staging>();
        SceneLoader loader(*this, *assets_);
        if (!loader.buildTemplate(resourcePath, *st)) {
            scenes_->failLoad(loader.error());
            break;
        }
        // Lets systems do their preparation ahead of play. adopt() calls prepare again when the
        // copy is taken, so a system meets the same object twice.
        for (auto& o : st->objects)
            for (auto& s : systems_) s->prepare(*o);
        copies.push_back(std::move(st));
    }
    // Room in the world's list for every kept object, so taking them grows nothing.
    size_t waiting = 0;
    // Counts over all paths, because reserve() takes a total. With 100 live objects and 2 kept
    // copies of 5 objects each, room is made for 110.
    for (auto& [path, list] : kept_)
        for (auto& st : list) waiting += st->objects.size();
    objects_.reserve(objects_.size() + waiting);
    return static_cast<int>(copies.size());
}

int Runtime::keptInstances(std::string_view resourcePath) const {
    auto it = kept_.find(resourcePath);
    return it == kept_.end() ? 0 : static_cast<int>(it->second.size());
}

SceneObject* Runtime::instantiate(std::string_view resourcePath, Transform* parent) {
    std::unique_ptr<Staging> st;
    SceneObject* root = buildOrTake(resourcePath, st);
    if (!root) return nullptr;
    // Linked before adoption, so awake already finds the root under its parent.
    if (parent) root->transform().setParent(parent, false);
    adopt(*st, parent ? parent->object().scene_ : scenes_->activeScene().buildIndex);
    return root;
}

SceneObject* Runtime::instantiate(std::string_view resourcePath, Vec3 position, Quat rotation,
                                  Transform* parent) {
    std::unique_ptr<Staging> st;
    SceneObject* root = buildOrTake(resourcePath, st);
    if (!root) return nullptr;
    if (parent) root->transform().setParent(parent, false);
    // Placed after parenting and before adoption, so awake sees the final position.
    root->transform().setPositionAndRotation(position, rotation);
    adopt(*st, parent ? parent->object().scene_ : scenes_->activeScene().buildIndex);
    return root;
}

SceneObject* Runtime::instantiate(const SceneObject& original, Transform* parent) {
    return instantiate(original, original.transform().position(), original.transform().rotation(), parent);
}

// Clones a live tree in two passes: first copy objects and components while recording original and
// copy in the map, then remap fields through it. Nothing is adopted until both succeed.
SceneObject* Runtime::instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                                  Transform* parent) {
    Staging st;
    CloneMap map;
    map.registry = &registry_;
    std::vector<std::pair<const Component*, Component*>> pairs;
    bool ok = true;
    auto copy = [&](auto& self, const SceneObject& src, Transform* dstParent) -> SceneObject* {
        auto o = newStagedObject(src.name_);
        SceneObject* d = o.get();
        // Stored before its children are copied, which gives the parents-first order adopt()
        // relies on.
        st.objects.push_back(std::move(o));
        d->tag_ = src.tag_;
        d->activeSelf_ = src.activeSelf_;
        d->transform_.localPosition_ = src.transform_.localPosition_;
        d->transform_.localRotation_ = src.transform_.localRotation_;
        d->transform_.localScale_ = src.transform_.localScale_;
        if (dstParent) d->transform_.setParent(dstParent, false);
        map.objects[&src] = d;
        for (auto& c : src.components_) {
            if (c->destroyed_) continue;
            if (!c->type_ || !c->type_->clone) {
                log_.error("instantiate: component " + std::string(c->typeName()) + " on " + src.name_ +
                           " cannot be copied");
                // Copying goes on after a failure, so each component that cannot be cloned is
                // logged in one go.
                ok = false;
                continue;
            }
            Component* n = d->attach(c->type_->clone(*c), c->type_, c->callbacks_);
            map.components[c.get()] = n;
            pairs.emplace_back(c.get(), n);
        }
        for (Transform* ch : src.transform_.children()) self(self, ch->object(), &d->transform_);
        return d;
    };
    SceneObject* root = copy(copy, original, nullptr);
    // The partial copy is freed along with st; no hook from adopt() has run on it.
    if (!ok) return nullptr;
    // Must wait until the whole tree is copied: a field on the root may refer to a child, whose
    // entry in the map is made later than the root's.
    for (auto& [src, dst] : pairs)
        for (const FieldInfo& f : dst->type_->fields)
            f.codec->remap(f.access(static_cast<Component*>(dst)), map);
    st.roots.push_back(root);
    if (parent) root->transform().setParent(parent, false);
    root->transform().setPositionAndRotation(position, rotation);
    adopt(st, parent ? parent->object().scene_ : scenes_->activeScene().buildIndex);
    return root;
}

// A delay is measured on the scaled clock: at time 10 with delay 2 the object falls due at 12, and
// a time scale of zero holds it off. The entry keeps a Ref, so an object that dies earlier is
// simply dropped.
void Runtime::destroy(SceneObject* o, double delay) {
    if (!o || !o->alive()) return;
    if (delay > 0) {
        delayedDestroys_.push_back({Ref<SceneObject>(o), {}, time_.time() + delay});
        return;
    }
    if (o->destroyPending_) return;
    auto mark = [](auto& self, SceneObject& x) -> void {
        x.destroyPending_ = true;
        for (Transform* c : x.transform_.children()) self(self, c->object());
    };
    // The whole subtree is marked at once, so hooks stop reaching it, but only its top is queued;
    // markDestroyed() goes down to the children itself.
    mark(mark, *o);
    destroyQueue_.push_back(o);
    if (!inFrame_ && deferDepth_ == 0) flushDestroyed();
}

void Runtime::destroy(Component* c, double delay) {
    if (!c || !c->alive()) return;
    if (delay > 0) {
        delayedDestroys_.push_back({{}, Ref<Component>(c), time_.time() + delay});
        return;
    }
    if (c->destroyed_) return;
    // destroyed_ means the end was asked for, dead_ that the hooks have been sent. Between the two
    // the component is still whole.
    c->destroyed_ = true;
    componentDestroyQueue_.push_back(c);
    if (!inFrame_ && deferDepth_ == 0) flushDestroyed();
}

void Runtime::dontDestroyOnLoad(SceneObject* o) {
    if (!o) return;
    // Always moves the entire tree, starting from its root, even if o is a deep child.
    // destroySceneRoots() then passes the tree by.
    SceneObject* root = &o->transform().root().object();
    auto set = [](auto& self, SceneObject& x) -> void {
        x.scene_ = kPersistentScene;
        for (Transform* c : x.transform_.children()) self(self, c->object());
    };
    set(set, *root);
}

// Sends the farewell in order: routines stop, onDisable if it was enabled, onDestroy if it ever
// awoke. dead_ and the cut lifeline follow the hooks, and the memory stays until flushDestroyed()
// collects it.
void Runtime::markDestroyed(Component& c) {
    if (c.dead_) return;
    worldChanged();
    scheduler_->stopAllRoutines(c);
    if (c.enableSent_) disableComponent(c);
    if (c.awoken_) c.onDestroy();
    c.dead_ = true;
    c.destroyed_ = true;
    c.cutLifeline();
    for (auto& s : systems_) s->componentDestroyed(c);
    anyDead_ = true;
}

void Runtime::markDestroyed(SceneObject& o) {
    if (!o.alive()) return;
    Ref<SceneObject> keep(&o);
    worldChanged();
    // Children go first, from a copy of the list: their notifications may change it. A copy of its own
    // each call (one list shared between the calls left a child's pointer stale under the sanitizers), on
    // the stack while it is short, so destroying allocates nothing.
    const std::vector<Transform*>& children = o.transform_.children();
    const size_t count = children.size();
    std::array<Transform*, 32> shortList;
    std::vector<Transform*> longList;
    Transform* const* kids = shortList.data();
    // 32 children still fit on the stack; 33 take the vector.
    if (count <= shortList.size()) {
        std::copy(children.begin(), children.end(), shortList.begin());
    } else {
        longList = children;
        kids = longList.data();
    }
    for (size_t i = 0; i < count; ++i) markDestroyed(kids[i]->object());
    // A separate pass disables all components before the first onDestroy, so an onDestroy never
    // finds a sibling still waiting for its onDisable from this teardown.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.dead_) continue;
        scheduler_->stopAllRoutines(c);
        if (c.enableSent_) disableComponent(c);
    }
    for (size_t i = 0; i < o.components_.size(); ++i) markDestroyed(*o.components_[i]);
    for (auto& s : systems_) s->objectDestroyed(o);
    o.cutLifeline();
    o.destroyPending_ = true;
    anyDead_ = true;
}

// Works in two stages: send the hooks for all that is queued, then clear lists and free memory.
// Nothing is freed during the first stage, so a pointer queued twice can still be checked for
// being dead. After 64 passes the remainder stays queued for the next flush.
void Runtime::flushDestroyed() {
    // Notifications may destroy more; keep going until nothing is left.
    for (int pass = 0; pass < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++pass) {
        // The queues trade buffers with kept spares, so destroying allocates nothing once they have grown.
        auto objs = std::move(spareObjectQueue_);
        objs.clear();
        // Emptying the queue by swap lets hooks queue more destruction while this batch is walked;
        // the next pass picks it up.
        objs.swap(destroyQueue_);
        auto comps = std::move(spareComponentQueue_);
        comps.clear();
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps)
            if (!c->dead_) markDestroyed(*c);
        for (SceneObject* o : objs)
            if (o->alive()) markDestroyed(*o);
        objs.clear();
        comps.clear();
        spareObjectQueue_ = std::move(objs);
        spareComponentQueue_ = std::move(comps);
    }
    if (!anyDead_) return;
    anyDead_ = false;
    auto deadC = [](Component* c) { return c->dead_; };
    // The update and start lists hold plain pointers, so they must be purged before the components
    // are freed below.
    std::erase_if(updateList_, deadC);
    std::erase_if(fixedList_, deadC);
    std::erase_if(lateList_, deadC);
    std::erase_if(startQueue_, deadC);
    scheduler_->reclaimRoutines();
    auto graveyard = std::move(spareGraveyard_);
    graveyard.clear();
    for (auto& o : objects_) {
        if (!o->alive()) {
            Transform* p = o->transform_.parent_;
            // Only a living parent needs its child list mended; a dead parent is freed in this
            // same flush.
            if (p && p->object().alive()) std::erase(p->children_, &o->transform_);
            continue;
        }
        auto& cs = o->components_;
        // Dead components of living objects are moved aside and freed after the walk, so their
        // destructors do not run in the middle of it. Those of dead objects go with their object.
        for (auto& c : cs)
            if (c->dead_) graveyard.push_back(std::move(c));
        // The moved-from pointers are null, which is how they are found.
        std::erase_if(cs, [](const std::unique_ptr<Component>& c) { return !c; });
    }
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return !o->alive(); });
    graveyard.clear();
    spareGraveyard_ = std::move(graveyard);
    worldChanged();
}

// ---------------------------------------------------------------- find

SceneObject* Runtime::findWithTag(std::string_view tag) const {
    auto qualifies = [tag](const SceneObject& o) {
        return o.registered_ && o.activeInHierarchy_ && o.alive() && o.tag_ == tag;
    };
    // Remembered until the world changes (game code asks every frame, and often finds nothing).
    auto it = tagCache_.find(tag);
    if (it == tagCache_.end()) it = tagCache_.emplace(std::string(tag), FoundObject{}).first;
    FoundObject& f = it->second;
    auto* cached = static_cast<SceneObject*>(f.found);
    // A remembered miss counts too: with the version unchanged, a null answer returns without a
    // search. A remembered hit is checked again, since its tag or state may have changed.
    if (f.version == worldVersion_ && (!cached || qualifies(*cached))) return cached;
    f.version = worldVersion_;
    f.found = nullptr;
    for (auto& o : objects_)
        if (qualifies(*o)) {
            f.found = o.get();
            break;
        }
    return static_cast<SceneObject*>(f.found);
}

// Appends to out without clearing it, in the order of objects_.
void Runtime::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (auto& o : objects_)
        if (o->registered_ && o->activeInHierarchy_ && o->alive() && o->tag_ == tag) out.push_back(o.get());
}

// A bare name such as "Door" matches an active object at any depth, while "House/Door" must begin
// at a root. If one root named House lacks the child, the search goes on to the next. A leading
// slash is dropped and does not by itself demand a root.
SceneObject* Runtime::find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (!o->registered_ || !o->activeInHierarchy_ || !o->alive() || o->name_ != first) continue;
        if (slash == std::string_view::npos) return o.get();
        if (o->transform_.parent()) continue;  // paths start at a root
        SceneObject* hit = o->findChild(path.substr(slash + 1));
        if (hit && hit->activeInHierarchy_) return hit;
    }
    return nullptr;
}

// Includes inactive roots, unlike the searches above.
void Runtime::rootObjects(std::vector<SceneObject*>& out) const {
    for (auto& o : objects_)
        if (o->registered_ && o->alive() && !o->transform_.parent()) out.push_back(o.get());
}

size_t Runtime::objectCount() const {
    size_t n = 0;
    for (auto& o : objects_) n += o->alive();
    return n;
}

size_t Runtime::componentCount() const {
    size_t n = 0;
    for (auto& o : objects_)
        for (auto& c : o->components_) n += !c->dead_;
    return n;
}

}  // namespace engine

namespace engine {

// ---------------------------------------------------------------- frame

template <int Phase>
static void runPass(const std::vector<Component*>& list) {
    // The list only grows in the start phase, so indices stay valid through the pass. enableSent_ is
    // exactly "enabled, active in the hierarchy and not destroyed", kept on the component itself so the
    // pass touches nothing else.
    const size_t n = list.size();
    // Raw pointers into the list, so no callback of a pass may grow it; runStarts() does the
    // adding outside the passes.
    Component* const* items = list.data();
    for (size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        // Tested when its turn comes, so a component disabled earlier in the same pass is skipped.
        if (!c->enableSent()) continue;
        if constexpr (Phase == 0) c->fixedUpdate();
        if constexpr (Phase == 1) c->update();
        if constexpr (Phase == 2) c->lateUpdate();
    }
}

// Advances the clocks, then runs input, starts, fixed steps, update, invocations, routines,
// lateUpdate, destruction, scene work, render and audio. A negative step counts as zero.
void Runtime::frame(double unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    inFrame_ = true;
    ++time_.frame_;
    time_.unscaledDelta_ = static_cast<float>(unscaledDt);
    // Accumulate in double so long runs and traces keep exact-looking clocks.
    const double scaled = std::min(unscaledDt, static_cast<double>(Time::kMaximumDelta)) * time_.timeScale_;
    time_.delta_ = static_cast<float>(scaled);
    time_.scaledDelta_ = scaled;
    // The real clocks take the full step, while game time takes the capped and scaled one. Below
    // the cap, a step of 0.02 at time scale 0.5 moves them by 0.02 and game time by 0.01.
    time_.unscaledTime_ += unscaledDt;
    time_.realTime_ += unscaledDt;
    time_.time_ += scaled;

    for (auto& s : systems_) s->input(*this);
    // Before the fixed steps and update, so a component has had start() before its first update,
    // which can come in this same frame.
    runStarts();
    runFixedSteps();
    runPass<1>(updateList_);
    scheduler_->runInvocations();
    scheduler_->runRoutines(false);
    runPass<2>(lateList_);

    // Delayed destruction that fell due.
    if (!delayedDestroys_.empty()) {
        // The small slack keeps rounding in the summed clock from putting off a due entry by a
        // whole frame.
        auto due = [this](const DelayedDestroy& d) { return d.due <= time_.time() + 1e-9; };
        std::vector<DelayedDestroy>& now = dueDestroys_;  // kept: no allocation once it has grown
        now.clear();
        for (auto& d : delayedDestroys_)
            if (due(d)) now.push_back(d);
        // Due entries leave the list before they are acted on, and so do those whose target is
        // already gone.
        std::erase_if(delayedDestroys_,
                      [&](const DelayedDestroy& d) { return due(d) || (!d.object && !d.component); });
        for (auto& d : now) {
            if (d.object) destroy(d.object.get());
            if (d.component) destroy(d.component.get());
        }
        now.clear();
    }
    // Ahead of render, so what was destroyed this frame is gone before systems draw.
    flushDestroyed();
    scenes_->endOfFrame();
    for (auto& s : systems_) s->render(*this);
    for (auto& s : systems_) s->audio(*this, static_cast<float>(unscaledDt));
    inFrame_ = false;
}

void Runtime::runStarts() {
    if (startQueue_.empty()) return;
    // Works from a snapshot: components enabled by a start() land in the emptied queue and start
    // next frame.
    startSnapshot_.swap(startQueue_);
    startQueue_.clear();
    for (size_t i = 0; i < startSnapshot_.size(); ++i) {
        Component* c = startSnapshot_[i];
        if (c->dead_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            // startQueued_ stays true here, so enabling it again does not add a second entry.
            startQueue_.push_back(c);  // starts when it is next enabled and active
            continue;
        }
        c->started_ = true;
        c->startQueued_ = false;
        if (c->callbacks_ & kCallsUpdate) updateList_.push_back(c);
        if (c->callbacks_ & kCallsFixedUpdate) fixedList_.push_back(c);
        if (c->callbacks_ & kCallsLateUpdate) lateList_.push_back(c);
        c->start();
    }
    startSnapshot_.clear();
    // Lists stay in creation order.
    auto bySerial = [](const Component* a, const Component* b) { return a->serial_ < b->serial_; };
    auto keepOrder = [&](std::vector<Component*>& v) {
        // New starters usually have the highest serials, so the check avoids most sorts. A late
        // one does need it: serials 3, 9 and then 5 become 3, 5, 9.
        if (!std::is_sorted(v.begin(), v.end(), bySerial)) std::stable_sort(v.begin(), v.end(), bySerial);
    };
    keepOrder(updateList_);
    keepOrder(fixedList_);
    keepOrder(lateList_);
}

// Turns frame time into whole steps and carries the rest. With a step of 0.02, a scaled frame of
// 0.05 runs two steps and leaves 0.01; another 0.05 makes 0.06 and runs three. The step length is
// read once, so a change made inside a step counts from the next frame, and it must be above zero
// for the loop to end.
void Runtime::runFixedSteps() {
    const double fd = time_.fixedDelta_;
    time_.accumulator_ += time_.scaledDelta_;
    while (time_.accumulator_ >= fd - 1e-9) {
        time_.accumulator_ -= fd;
        time_.fixedTime_ += fd;
        ++time_.fixedSteps_;
        time_.inFixedStep_ = true;
        runPass<0>(fixedList_);
        for (auto& s : systems_) s->physicsStep(*this, static_cast<float>(fd));
        // Routines waiting for a fixed step resume after physics, so they see its results.
        scheduler_->runRoutines(true);
        time_.inFixedStep_ = false;
    }
}

void Runtime::destroySceneRoots() {
    // Kept copies never joined the world, but the systems made things for them when they were prepared
    // (room in batches, physics slots): they hear of each of their components going, as of any other.
    for (auto& [path, list] : kept_)
        for (auto& st : list)
            for (auto& o : st->objects)
                for (auto& c : o->components_)
                    for (auto& sys : systems_) sys->componentDestroyed(*c);
    kept_.clear();
    for (auto& o : objects_)
        if (o->registered_ && o->alive() && o->scene_ != kPersistentScene && !o->transform_.parent())
            destroyQueue_.push_back(o.get());
    bool was = inFrame_;
    // Posing as inside a frame makes destroy() calls from hooks only queue, so the running flush
    // collects them instead of a second one nesting in it. The old value is put back because the
    // caller may or may not be in a frame.
    inFrame_ = true;
    flushDestroyed();
    inFrame_ = was;
}

// ---------------------------------------------------------------- application

template <class F>
static void forEachEnabled(const std::vector<std::unique_ptr<SceneObject>>& objects, F&& f) {
    // Collected first as Refs, because a callback may create or destroy objects and upset the
    // list. A target destroyed meanwhile is skipped; one merely disabled meanwhile is still told.
    std::vector<Ref<Component>> targets;
    for (auto& o : objects)
        if (o->alive() && o->activeInHierarchy())
            for (auto& c : o->components())
                if (c->isActiveAndEnabled()) targets.emplace_back(c.get());
    for (auto& t : targets)
        if (t) f(*t);
}

void Runtime::notifyPause(bool paused) {
    forEachEnabled(objects_, [&](Component& c) { c.onApplicationPause(paused); });
}
void Runtime::notifyFocus(bool focused) {
    forEachEnabled(objects_, [&](Component& c) { c.onApplicationFocus(focused); });
}
void Runtime::notifyQuit() {
    forEachEnabled(objects_, [&](Component& c) { c.onApplicationQuit(); });
}

// The orderly end: unlike the destructor, it sends onDisable and onDestroy, and persistent objects
// are included.
void Runtime::shutdown() {
    scenes_->cancelAll();
    for (auto& o : objects_)
        if (o->alive() && !o->transform_.parent()) destroyQueue_.push_back(o.get());
    bool was = inFrame_;
    inFrame_ = true;
    flushDestroyed();
    inFrame_ = was;
    // Called again here because flushDestroyed() returns before its own reclaim when nothing died.
    scheduler_->reclaimRoutines();
}

}  // namespace engine
