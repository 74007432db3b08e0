#include "edit/ProjectFileWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "core/File.h"
#include "core/IniWriter.h"
#include "core/WorkerThread.h"
#include "edit/GroupNumberMap.h"
#include "edit/Layer.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "effect/EffectBase.h"

namespace Edit {

namespace {

// The disk is set to write the file at each step of this size handed to it,
// while the later runs are still being formatted.
constexpr size_t kWritebackStep = size_t{1} << 20;

// When the saving thread takes the run it waits for as late in the helper
// that has it, and formats it itself: once the run has taken kLateTimes what
// the runs done so far took on average (at least kLateAtLeast), or kFirstLate
// while none is done. A helper held up (the system gives its core to another
// thread for a few milliseconds now and then) then holds up the file for
// little more than a run's time.
constexpr int kLateTimes = 3;
constexpr std::chrono::steady_clock::duration kLateAtLeast = std::chrono::microseconds(300);
constexpr std::chrono::steady_clock::duration kFirstLate = std::chrono::milliseconds(1);

// A run a helper gave up on, as the save had stopped.
struct GivenUp : std::runtime_error {
    GivenUp() : std::runtime_error("the run was given up on.") {}
};

// Up to count of the saves' helpers. They are kept from one save to the
// next, idle in between, so that a save starts no thread of its own: made as
// the first save that wants them starts, and kept for the rest of the run
// where nothing destroys them. Fewer when no more threads are to be had.
std::vector<Worker::WorkerThread*> keptHelpers(size_t count) {
    static std::mutex mutex;
    static auto* kept = new std::vector<std::unique_ptr<Worker::WorkerThread>>;
    std::lock_guard lock(mutex);
    try {
        while (kept->size() < count) kept->push_back(std::make_unique<Worker::WorkerThread>("ProjectFileWriter"));
    } catch (const std::system_error&) {
        // the others take the runs
    }
    std::vector<Worker::WorkerThread*> helpers;
    for (size_t i = 0; i < std::min(count, kept->size()); ++i) helpers.push_back((*kept)[i].get());
    return helpers;
}

// The blocks of runs handed to the file, kept for the runs of later saves:
// a block freed goes back to the system, and one asked for anew comes as
// pages the system must clear, which cost as much as writing the file.
// Kept up to the blocks of a file of kKeptBlocks runs.
constexpr size_t kKeptBlocks = 48;
std::mutex blocksMutex;
std::vector<std::unique_ptr<char[]>>& keptBlocks() {
    static auto* blocks = new std::vector<std::unique_ptr<char[]>>;
    return *blocks;
}

// A save's own key for the tasks it gives the helpers (never the key of a
// wait marker), so that the save drops only its own tasks still queued.
int32_t nextSaveKey() {
    static std::atomic<int32_t> saves{0};
    return saves.fetch_add(1, std::memory_order_relaxed) & 0x3FFFFFFF;
}

// The key of the tasks that give back a replaced file's storage: no save's,
// so that no save drops them.
constexpr int32_t kReleaseKey = 0x40000000;

// Runs work on the helper; the future is ready once it has run, with what it
// threw, or once the task was dropped unrun.
std::future<void> onHelper(Worker::WorkerThread& helper, int32_t key, std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> future = done->get_future();
    helper.addTask(key, [done, work = std::move(work)] {
        try {
            work();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    return future;
}

}  // namespace

std::unique_ptr<char[]> ProjectFileWriter::takeBlock() {
    std::lock_guard lock(blocksMutex);
    auto& blocks = keptBlocks();
    if (blocks.empty()) return std::unique_ptr<char[]>(new char[kRunBlock]);
    std::unique_ptr<char[]> block = std::move(blocks.back());
    blocks.pop_back();
    return block;
}

void ProjectFileWriter::giveBlock(std::unique_ptr<char[]> block) {
    std::lock_guard lock(blocksMutex);
    auto& blocks = keptBlocks();
    if (blocks.size() < kKeptBlocks) blocks.push_back(std::move(block));
}

ProjectFileWriter::ProjectFileWriter(const Project& project) : project_(project) { list(); }

void ProjectFileWriter::outline() {
    const Project& project = project_;
    int32_t layerSection = 0;
    int32_t objectSection = 0;
    int32_t sceneSection = 0;
    // Room for every section at once: the list is made anew at each save.
    size_t count = 0;
    for (const auto& scene : project.getSceneList()) {
        count += 1 + static_cast<size_t>(scene->lastUsedLayer + 1);
        for (int32_t i = 0; i <= scene->lastUsedLayer; ++i) count += scene->getLayer(i).objects.size();
    }
    sections_.reserve(count);
    for (const auto& scene : project.getSceneList()) {
        sections_.push_back({scene.get(), nullptr, nullptr, sceneSection++, 0});
        for (int32_t i = 0; i <= scene->lastUsedLayer; ++i) {
            const SceneLayer& slot = scene->getLayer(i);
            if (slot.layer && !slot.layer->isDefault())
                sections_.push_back({scene.get(), slot.layer.get(), nullptr, layerSection++, 0});
            for (const auto& object : slot.objects)
                sections_.push_back({scene.get(), nullptr, object.get(), objectSection++, i});
        }
    }
    cutRuns();
}

void ProjectFileWriter::readObjects(size_t begin, size_t end, Found& found) {
    // The objects lie apart from the list: what is read of each is asked
    // for some objects ahead, so that their loads overlap rather than wait
    // one after another.
    constexpr size_t kAhead = 16;
    const auto ask = [this](size_t k) {
        if (const Object* object = sections_[k].object) {
            __builtin_prefetch(&object->layer);
            __builtin_prefetch(&object->group);
        }
    };
    for (size_t k = begin; k < std::min(end, begin + kAhead); ++k) ask(k);
    for (size_t k = begin; k < end; ++k) {
        if (k + kAhead < end) ask(k + kAhead);
        Section& section = sections_[k];
        if (!section.object) continue;
        const int32_t listedUnder = std::exchange(section.group, 0);
        if (section.object->layer != listedUnder) {
            section.number = -1;
            found.strays = true;
        } else if (section.object->group) {
            found.grouped.emplace_back(k, &section.object->group);
        }
    }
}

void ProjectFileWriter::finishList(const std::vector<Found>& pieces) {
    // Groups are numbered in file order.
    GroupNumberMap groups;
    for (const Found& piece : pieces)
        for (const auto& [section, group] : piece.grouped) sections_[section].group = groups.getNumber(*group);
    if (std::none_of(pieces.begin(), pieces.end(), [](const Found& piece) { return piece.strays; })) return;
    // Written as though they were not in the layers' lists.
    std::erase_if(sections_, [](const Section& section) { return section.object && section.number < 0; });
    int32_t number = 0;
    for (Section& section : sections_)
        if (section.object) section.number = number++;
    cutRuns();
}

void ProjectFileWriter::cutRuns() {
    runStarts_.clear();
    runStarts_.reserve(sections_.size() / kRunObjects + 2);
    runStarts_.push_back(0);
    size_t inRun = 0;
    for (size_t k = 0; k < sections_.size(); ++k)
        if (sections_[k].object && ++inRun == kRunObjects) {
            runStarts_.push_back(k + 1);
            inRun = 0;
        }
    if (runStarts_.back() != sections_.size()) runStarts_.push_back(sections_.size());
}

void ProjectFileWriter::list() {
    outline();
    std::vector<Found> found(1);
    readObjects(0, sections_.size(), found.front());
    finishList(found);
}

void ProjectFileWriter::save(const Project& project, System::File& file, uint32_t threads,
                             const std::function<void()>& meanwhile) {
    ProjectFileWriter writer(project, Unlisted{});
    const std::vector<Worker::WorkerThread*> helpers =
        threads > 1 ? keptHelpers(std::min<size_t>(threads - 1, 2)) : std::vector<Worker::WorkerThread*>{};
    const int32_t key = nextSaveKey();
    // The sections are outlined by a helper, which goes on to read their
    // objects in pieces; the saving thread reads pieces as well once it has
    // shown what it shows meanwhile.
    struct Reading {
        size_t pieces = 0;
        std::vector<Found> found;
        std::atomic<size_t> next{0};
        std::atomic<size_t> finished{0};
        std::mutex mutex;
        std::exception_ptr failure;  // under the mutex
    } reading;
    const auto outline = [&writer, &reading] {
        writer.outline();
        reading.pieces = (writer.sections_.size() + kReadPiece - 1) / kReadPiece;
        reading.found.resize(reading.pieces);
    };
    const auto readPieces = [&writer, &reading] {
        for (size_t piece; (piece = reading.next.fetch_add(1)) < reading.pieces;) {
            try {
                writer.readObjects(piece * kReadPiece, std::min((piece + 1) * kReadPiece, writer.sections_.size()),
                                   reading.found[piece]);
            } catch (...) {
                std::lock_guard lock(reading.mutex);
                if (!reading.failure) reading.failure = std::current_exception();
            }
            if (reading.finished.fetch_add(1) + 1 == reading.pieces) reading.finished.notify_all();
        }
    };
    std::future<void> listing, reserving;
    // The helpers' tasks use the writer, the reading and the file: whatever
    // is thrown here, each has ended before they go.
    struct Settle {
        std::future<void>& listing;
        std::future<void>& reserving;
        ~Settle() {
            if (listing.valid()) listing.wait();
            if (reserving.valid()) reserving.wait();
        }
    } settle{listing, reserving};
    // Ready once the helper has outlined the sections (broken, should its
    // task be dropped unrun).
    std::future<void> outlined;
    if (!helpers.empty()) {
        auto done = std::make_shared<std::promise<void>>();
        outlined = done->get_future();
        listing = onHelper(*helpers[0], key, [outline, readPieces, done] {
            try {
                outline();
            } catch (...) {
                done->set_exception(std::current_exception());
                throw;
            }
            done->set_value();
            readPieces();
        });
    }
    if (const uint64_t room = file.replacedSize(); room > 0 && helpers.size() > 1)
        reserving = onHelper(*helpers[1], key, [&file, room] { file.reserve(room); });
    if (meanwhile) meanwhile();
    if (outlined.valid())
        outlined.get();
    else
        outline();
    readPieces();
    // A piece the helper has taken is read to its end.
    for (size_t finished; (finished = reading.finished.load()) < reading.pieces;) reading.finished.wait(finished);
    if (reading.failure) std::rethrow_exception(reading.failure);
    writer.finishList(reading.found);
    Platform::os::ReplacedFile replaced;
    writer.write(file, threads, [&] {
        if (reserving.valid()) reserving.get();
        file.close(&replaced);
    });
    // The file is in place: nothing from here on fails the save (without a
    // helper to take it, the old file's storage is given back here).
    if (!helpers.empty()) {
        try {
            auto old = std::make_shared<Platform::os::ReplacedFile>(std::move(replaced));
            helpers.back()->addTask(kReleaseKey, [old] { *old = Platform::os::ReplacedFile(); });
        } catch (const std::exception&) {
        }
    }
}

uint32_t ProjectFileWriter::defaultThreads() {
    // The count of the cores is read from the system: once.
    static const uint32_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    return threads;
}

void ProjectFileWriter::formatRun(size_t run, System::IniWriter& out, const std::atomic<bool>* stop) const {
    const size_t end = runStarts_[run + 1];
    // An object's data lies spread over the memory: the object, its list of
    // effects, each effect with its list of items, and the items. Each is
    // asked for an object before what it leads to, a few objects ahead of
    // the one written, so that the loads overlap the writing instead of each
    // waiting for the one before (the items themselves are asked for as the
    // object is written).
    const auto ahead = [&](size_t i, size_t distance) -> const Object* {
        return i + distance < end ? sections_[i + distance].object : nullptr;
    };
    for (size_t i = runStarts_[run]; i < end; ++i) {
        if (stop && stop->load(std::memory_order_relaxed)) throw GivenUp();
        if (const Object* o = ahead(i, 5)) {
            __builtin_prefetch(o);
            __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
        }
        if (const Object* o = ahead(i, 4)) __builtin_prefetch(o->effects.data());
        if (const Object* o = ahead(i, 3))
            for (const auto& effect : o->effects) __builtin_prefetch(&effect->items);
        if (const Object* o = ahead(i, 2))
            for (const auto& effect : o->effects) __builtin_prefetch(effect->items.data());
        if (const Object* o = ahead(i, 1))
            for (const auto& effect : o->effects)
                for (const Effect::EffectItem* item : effect->items) {
                    // Its first 128 bytes, wherever its lines begin: a number
                    // item's scale and movement lie at about 100.
                    __builtin_prefetch(item);
                    __builtin_prefetch(reinterpret_cast<const char*>(item) + 64);
                    __builtin_prefetch(reinterpret_cast<const char*>(item) + 127);
                }
        const Section& s = sections_[i];
        if (s.object)
            LayerObjectManager::saveObjectIniFile(out, s.scene->id, s.number, *s.object, s.group,
                                                  s.scene->focusObject.get());
        else if (s.layer)
            s.layer->saveIniFile(out, s.scene->id, s.number);
        else
            s.scene->saveIniFile(out, s.number);
    }
}

void ProjectFileWriter::write(System::File& file, uint32_t threads, const std::function<void()>& finish) const {
    const size_t runs = runStarts_.size() - 1;
    const bool alone = threads <= 1 || runs < 2;
    // The text is made in the writer's block, which goes to the file whole;
    // with helpers it holds the project's own lines alone.
    System::IniWriter out(file, alone ? System::IniWriter::kBlockSize : kHeadBlock);
    out.section("project");
    out.keyText("file", project_.path);
    out.keyInt("display.scene", project_.displayScene);
    if (alone) {
        for (size_t run = 0; run < runs; ++run) formatRun(run, out);
        out.flush();
        if (finish) finish();
        return;
    }

    // Each run is taken by the next thread free, formatted into its own
    // writer and marked done; the calling thread hands the runs done to the
    // file in order between runs of its own, and never waits for a helper.
    // What the helpers share with the save is held by the helpers' tasks
    // too: a task that begins once the save has stopped touches only that,
    // never the project, so the save waits only for the helpers inside a run.
    using Clock = std::chrono::steady_clock;
    struct Run {
        std::optional<System::IniWriter> text;  // made by the thread that formats the run
        std::promise<void> done;
        std::atomic<Clock::rep> began{0};  // when a thread began formatting it, 0 before
    };
    struct Shared {
        explicit Shared(size_t runs) : list(std::make_unique<Run[]>(runs)) {}
        std::unique_ptr<Run[]> list;
        std::atomic<size_t> next{0};
        // Set once a run failed or every run is in the file: the helpers give
        // up on the runs they hold, which then count as failed, and take no more.
        std::atomic<bool> stopped{false};
        std::mutex mutex;
        std::condition_variable left;
        size_t inRuns = 0;  // the helpers taking runs, under the mutex
        // The first failure of a run, which the save reports whichever failed run it meets first.
        std::exception_ptr cause;  // under the mutex
        // The time the runs formatted so far took, and how many they were.
        std::atomic<Clock::rep> spent{0};
        std::atomic<uint32_t> formatted{0};
    };
    const auto shared = std::make_shared<Shared>(runs);
    Run* const list = shared->list.get();
    std::vector<std::future<void>> done;
    done.reserve(runs);
    for (size_t run = 0; run < runs; ++run) done.push_back(list[run].done.get_future());
    // False once every run has been taken. After a failure the runs taken
    // are only marked: the file is never written past the failed run.
    const auto formatNext = [this, runs](Shared& state) {
        const size_t run = state.next.fetch_add(1);
        if (run >= runs) return false;
        Run& slot = state.list[run];
        try {
            const Clock::rep began = Clock::now().time_since_epoch().count();
            slot.began.store(began);
            if (!state.stopped.load()) formatRun(run, slot.text.emplace(takeBlock(), kRunBlock), &state.stopped);
            state.spent.fetch_add(Clock::now().time_since_epoch().count() - began);
            state.formatted.fetch_add(1);
            slot.done.set_value();
        } catch (const GivenUp&) {
            slot.done.set_exception(std::current_exception());
        } catch (...) {
            {
                std::lock_guard lock(state.mutex);
                if (!state.cause) state.cause = std::current_exception();
            }
            state.stopped.store(true);
            slot.done.set_exception(std::current_exception());
        }
        return true;
    };
    std::exception_ptr failure;
    std::vector<Worker::WorkerThread*> helpers;
    const int32_t key = nextSaveKey();
    try {
        helpers = keptHelpers(std::min<size_t>(threads - 1, runs - 1));
        for (Worker::WorkerThread* helper : helpers)
            helper->addTask(key, [shared, formatNext] {
                {
                    std::lock_guard lock(shared->mutex);
                    if (shared->stopped.load()) return;
                    ++shared->inRuns;
                }
                while (formatNext(*shared)) {
                }
                {
                    std::lock_guard lock(shared->mutex);
                    --shared->inRuns;
                }
                shared->left.notify_all();
            });
        // The project's own lines while the helpers begin.
        out.flush();
        size_t written = 0;
        size_t unsent = 0;  // bytes handed to the file since its writeback was last started
        const auto hand = [&](System::IniWriter& text) {
            unsent += text.writeTo(file);
            size_t size = 0;
            std::unique_ptr<char[]> block = text.takeBlock(size);
            if (size == kRunBlock) giveBlock(std::move(block));
            ++written;
            if (unsent >= kWritebackStep && written < runs) {
                file.startWriteback();
                unsent = 0;
            }
        };
        // When the run is late, counted from when it began (from now when
        // the helper that took it has not begun it yet).
        const auto lateAt = [](const Run& run, const Shared& state) {
            const Clock::rep began = run.began.load();
            const Clock::time_point from = began != 0 ? Clock::time_point(Clock::duration(began)) : Clock::now();
            const uint32_t count = state.formatted.load();
            if (count == 0) return from + kFirstLate;
            return from + std::max(kLateAtLeast, Clock::duration(state.spent.load() / count) * kLateTimes);
        };
        // A run formatted by the calling thread, straight to the file.
        const auto formatHere = [&](size_t run) {
            System::IniWriter text(takeBlock(), kRunBlock);
            formatRun(run, text);
            hand(text);
        };
        // The runs done, in order, as far as the first one still being
        // formatted. A run taken after a failure was left unformatted; it is
        // formatted here (the failed run after it then throws).
        const auto handDone = [&] {
            while (written < runs && done[written].wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                done[written].get();  // a failed run throws here
                std::optional<System::IniWriter>& text = list[written].text;
                if (text) {
                    hand(*text);
                    text.reset();
                } else {
                    formatHere(written);
                }
            }
        };
        // The calling thread hands the runs to the file, and the helpers
        // format them meanwhile. It formats one itself only when the run the
        // file waits for is nobody's yet, or when it is late in the helper
        // that has it: then it formats the awaited run as well (both make the
        // same bytes; the helper's are dropped with the list). A helper the
        // system has set aside on a busy machine so holds up nothing for
        // long, and on a quiet one the file is written while the runs are
        // formatted rather than after.
        while (written < runs) {
            handDone();
            if (written == runs) break;
            if (shared->next.load() <= written) {
                formatNext(*shared);
                continue;
            }
            if (done[written].wait_until(lateAt(list[written], *shared)) == std::future_status::ready) continue;
            formatHere(written);
        }
        shared->stopped.store(true);  // a helper still in a run need not finish it
        if (finish) finish();
    } catch (const GivenUp&) {
        shared->stopped.store(true);
        failure = std::current_exception();
    } catch (...) {
        shared->stopped.store(true);
        failure = std::current_exception();
        std::lock_guard lock(shared->mutex);
        if (!shared->cause) shared->cause = failure;
    }
    // A task of this save a helper has not begun is dropped, or leaves at
    // once when it begins; a helper inside a run gives it up at the next
    // section, as every helper was told at once, and is waited for: none is
    // left in the project. An idle helper is not waited for.
    for (Worker::WorkerThread* helper : helpers) helper->cancelTask(key);
    std::unique_lock lock(shared->mutex);
    shared->left.wait(lock, [&] { return shared->inRuns == 0; });
    // Read once the helpers are out of the runs; a run given up on is no cause.
    if (failure) std::rethrow_exception(shared->cause ? shared->cause : failure);
}

}  // namespace Edit
