/*
 * Creates scenes on first use and changes between them, either at once or by a fade that advance()
 * moves on. A change goes through hide(Will), the change listeners, hide(Did), show(Will) and
 * show(Did) in that order, the old view leaving the layer before the new one enters. While a
 * change or its handlers are running, change_ and depth_ make gotoScene() park the request in
 * pending_, and runPending() starts it afterwards. Removed scenes wait in graveyard_ until the
 * next advance().
 */
#include "engine/SceneManager.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/ErrorGuard.hpp"
#include "engine/Stage.hpp"

namespace engine {

SceneManager::SceneManager(Stage& stage, ErrorGuard& guard, Timers& timers)
    : stage_(stage), guard_(guard), timers_(timers) {}

SceneManager::~SceneManager() = default;

void SceneManager::registerScene(const std::string& name, Factory factory) {
    entries_[name].factory = std::move(factory);
}

bool SceneManager::isRegistered(const std::string& name) const {
    return entries_.count(name) > 0;
}

std::string SceneManager::getSceneName(std::string_view which) const {
    if (which == "previous") return previous_;
    return current_;
}

Scene* SceneManager::getScene(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.scene.get();
}

// Throws for an unknown name even in the middle of a change. pending_ holds one request, so if a
// handler asks for C and then D, D is the one that follows.
void SceneManager::gotoScene(const std::string& name, SceneOptions options) {
    if (!isRegistered(name)) throw std::invalid_argument("no scene named \"" + name + "\"");
    if (change_ || depth_ > 0) {
        // A change is under way (or we are inside one of its handlers): this one follows it.
        pending_ = std::make_pair(name, std::move(options));
        return;
    }
    beginChange(name, std::move(options));
}

Scene* SceneManager::ensureCreated(const std::string& name, const nlohmann::json& params) {
    Entry& entry = entries_.at(name);
    if (entry.scene) return entry.scene.get();
    std::unique_ptr<Scene> scene;
    guard_.run([&] { scene = entry.factory(); });
    if (!scene) return nullptr;
    scene->name_ = name;
    scene->view_ = stage_.createGroup();
    scene->timers_ = TimerGroup(timers_);
    // Stored before create() runs, so code called from there finds the scene through getScene(). A
    // factory that gives nothing leaves the entry empty and is tried again at the next change to
    // it.
    entry.scene = std::move(scene);
    Scene* s = entry.scene.get();
    guard_.run([&] { s->create(params); });
    return s;
}

void SceneManager::beginChange(const std::string& name, SceneOptions options) {
    const std::string from = current_;
    if (!from.empty()) previous_ = from;
    // Set before the handlers run: getSceneName() already gives the new name in hide(Will), and
    // the removal methods spare the new scene.
    current_ = name;
    Scene* old = from.empty() ? nullptr : getScene(from);
    // A fade of no length is done at once, which also keeps advance() from dividing by a zero
    // half.
    const bool fade = options.effect == SceneEffect::Fade && options.time > 0;
    if (!fade) {
        ++depth_;
        if (old) hideWill(*old);
        changeListeners_.emit(SceneChange{from, name, options.params});
        if (old) {
            guard_.run([&] { old->hide(ScenePhase::Did); });
            old->view().removeSelf();
        }
        if (Scene* next = ensureCreated(name, options.params)) {
            next->view().setAlpha(1);
            stage_.sceneLayer().insert(next->viewPtr());
            guard_.run([&] { next->show(ScenePhase::Will, options.params); });
            guard_.run([&] { next->show(ScenePhase::Did, options.params); });
        }
        --depth_;
        runPending();
        return;
    }
    change_ = Change{from, name, std::move(options), now_, false};
    ++depth_;
    if (old) hideWill(*old);
    changeListeners_.emit(SceneChange{change_->from, change_->to, change_->options.params});
    --depth_;
    if (!old) finishFirstHalf(); // nothing to fade out: the new scene fades in over the second half
}

Connection SceneManager::addChangeListener(std::function<void(const SceneChange&)> listener) {
    return changeListeners_.connect(
        [this, fn = std::move(listener)](const SceneChange& c) { guard_.run([&] { fn(c); }); });
}

void SceneManager::hideWill(Scene& scene) {
    guard_.run([&] { scene.hide(ScenePhase::Will); });
    // After the handler, so timers it added to the scene's group are cancelled too.
    scene.timers_.cancelAll();
}

void SceneManager::finishFirstHalf() {
    Change& c = *change_;
    c.halfDone = true;
    ++depth_;
    if (Scene* old = c.from.empty() ? nullptr : getScene(c.from)) {
        guard_.run([&] { old->hide(ScenePhase::Did); });
        old->view().removeSelf();
        old->view().setAlpha(1);
    }
    if (Scene* next = ensureCreated(c.to, c.options.params)) {
        next->view().setAlpha(0);
        stage_.sceneLayer().insert(next->viewPtr());
        guard_.run([&] { next->show(ScenePhase::Will, change_->options.params); });
        // Its images, scaled copies and texts are made now, while it is still transparent, so the
        // frames that fade it in only draw.
        if (change_ && change_->to == c.to) stage_.prepare(next->view());
    }
    --depth_;
}

void SceneManager::finishChange() {
    Change c = std::move(*change_);
    // Cleared before show(Did), so the change counts as over there; depth_ still holds back a
    // gotoScene() from that handler until runPending().
    change_.reset();
    ++depth_;
    if (Scene* next = getScene(c.to)) {
        next->view().setAlpha(1);
        guard_.run([&] { next->show(ScenePhase::Did, c.options.params); });
    }
    --depth_;
    runPending();
}

void SceneManager::runPending() {
    if (!pending_ || change_ || depth_ > 0) return;
    auto next = std::move(*pending_);
    pending_.reset();
    beginChange(next.first, std::move(next.second));
}

void SceneManager::advance(double nowMs) {
    now_ = std::max(now_, nowMs);
    graveyard_.clear();
    if (!change_) return;
    // With a time of 400 and a start at 1000, the old view has alpha 0.5 at 1100, the scenes swap
    // at 1200, the new view has 0.5 at 1300 and the change ends at 1400.
    const double half = change_->options.time / 2;
    const double elapsed = now_ - change_->start;
    if (!change_->halfDone) {
        if (Scene* old = change_->from.empty() ? nullptr : getScene(change_->from))
            old->view().setAlpha(float(std::clamp(1.0 - elapsed / half, 0.0, 1.0)));
        if (elapsed >= half) finishFirstHalf();
    }
    // Tested again because finishFirstHalf() may just have run: one long step can go through both
    // halves.
    if (change_ && change_->halfDone) {
        // With no old scene the first half was finished in beginChange(), so the fade-in counts
        // from the start and takes half the time: 200 of 400 ms.
        const double inTime = change_->from.empty() ? half : change_->options.time - half;
        const double inElapsed = change_->from.empty() ? elapsed : elapsed - half;
        if (Scene* next = getScene(change_->to))
            next->view().setAlpha(float(std::clamp(inElapsed / inTime, 0.0, 1.0)));
        if (inElapsed >= inTime) finishChange();
    }
}

void SceneManager::destroyScene(Entry& entry) {
    // Taken out of the entry first, so getScene() gives null while destroy() runs and a second
    // removal finds nothing. The factory stays, and a later gotoScene() makes a new scene.
    std::unique_ptr<Scene> scene = std::move(entry.scene);
    if (!scene) return;
    guard_.run([&] { scene->destroy(); });
    scene->timers_.cancelAll();
    scene->view().removeSelf();
    // The scene's own code may still be on the stack (a handler that removed hidden scenes after an
    // immediate change it made); it is deleted at the next advance.
    graveyard_.push_back(std::move(scene));
}

void SceneManager::removeHidden() {
    for (auto& [name, entry] : entries_) {
        if (!entry.scene || name == current_) continue;
        // The outgoing scene of a fade is no longer current but may still be on the layer.
        if (change_ && (name == change_->from || name == change_->to)) continue;
        destroyScene(entry);
    }
}

void SceneManager::removeScene(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end() || !it->second.scene || name == current_) return;
    if (change_ && (name == change_->from || name == change_->to)) return;
    destroyScene(it->second);
}

} // namespace engine
