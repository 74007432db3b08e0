#define _POSIX_C_SOURCE 200809L
/* An example input plug-in: reads "*.vraw" files (RawFormat.h). Built once
 * and installed both as a library ("*.vin2") and as an older plug-in run by
 * the host ("*.vin"). The environment variable VELMO_EXAMPLE_FAULT makes it
 * misbehave at frame 1, for the tests of the editor's guards: "hang"
 * never returns, "die" kills its process, "segv" faults, "garbage" writes
 * junk into its host's reply pipe; "hang-open", "die-open" and "segv-open"
 * do the same in the open of any file; "gate" makes the file
 * VELMO_EXAMPLE_GATE with ".reached" added and returns only once the file
 * VELMO_EXAMPLE_GATE exists. "thread-<signal>", "call-<signal>" (in the read
 * itself, on the editor's thread that calls it) and "main-<signal>" end the
 * editor at the first read of frame VELMO_EXAMPLE_FAULT_FRAME (20 when unset;
 * a frame it reads only when asked for it): a thread the plug-in starts, or
 * the editor's main thread in its next pass of the main loop, meets the
 * signal ("segv", "bus", "fpe", "ill" and "abrt" by a
 * real fault, "term", "hup" and "int" raised on that thread).
 * Preloaded into the editor (LD_PRELOAD) its strftime stands in for the C
 * library's, for a script's library call: os.date("velmo-fault <frame>")
 * with "script-<signal>" meets the signal inside the call, on the thread the
 * script runs on, when <frame> is VELMO_EXAMPLE_FAULT_FRAME; any other format
 * goes to the C library. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "RawFormat.h"
#include "plugin/host/PluginTable.h"

typedef struct File {
    FILE* stream;
    RawHeader header;
    PluginBitmapInfoHeader video;
    PluginWaveFormat audio;
} File;

/* UTF-16 to UTF-8 for fopen. */
static void toUtf8(const char16_t* in, char* out, size_t room) {
    size_t n = 0;
    for (; *in && n + 4 < room; ++in) {
        uint32_t c = *in;
        if (c >= 0xD800 && c < 0xDC00 && in[1] >= 0xDC00 && in[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[1] - 0xDC00);
            ++in;
        }
        if (c < 0x80) {
            out[n++] = (char)c;
        } else if (c < 0x800) {
            out[n++] = (char)(0xC0 | c >> 6);
            out[n++] = (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[n++] = (char)(0xE0 | c >> 12);
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[n++] = (char)(0x80 | (c & 0x3F));
        } else {
            out[n++] = (char)(0xF0 | c >> 18);
            out[n++] = (char)(0x80 | ((c >> 12) & 0x3F));
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[n++] = (char)(0x80 | (c & 0x3F));
        }
    }
    out[n] = 0;
}

static void act(const char* fault) {
    if (strcmp(fault, "hang") == 0) {
        for (;;) pause();
    } else if (strcmp(fault, "gate") == 0) {
        const char* gate = getenv("VELMO_EXAMPLE_GATE");
        if (gate == NULL) return;
        char reached[4096];
        snprintf(reached, sizeof reached, "%s.reached", gate);
        FILE* mark = fopen(reached, "w");
        if (mark) fclose(mark);
        const struct timespec step = {0, 10000000};
        while (access(gate, F_OK) != 0) nanosleep(&step, NULL);
    } else if (strcmp(fault, "die") == 0) {
        kill(getpid(), SIGKILL);
    } else if (strcmp(fault, "segv") == 0) {
        volatile int* nothing = NULL;
        *nothing = 1;
    } else if (strcmp(fault, "garbage") == 0) {
        /* The host's command line is "<host> <read end> <write end> ": write to its write end. */
        FILE* cmdline = fopen("/proc/self/cmdline", "rb");
        char text[512] = {0};
        size_t n = cmdline ? fread(text, 1, sizeof text - 1, cmdline) : 0;
        if (cmdline) fclose(cmdline);
        size_t at = 0;
        for (int arg = 0; arg < 2 && at < n; ++arg) at += strlen(text + at) + 1;
        if (at < n) {
            int fd = (int)strtol(text + at, NULL, 16);
            const unsigned char junk[8] = {0xFF, 0xFF, 0xFF, 0x7F, 0xDE, 0xAD, 0xBE, 0xEF};
            if (write(fd, junk, sizeof junk) < 0) return;
        }
    }
}

/* Meets the signal named by the text on the calling thread. */
static void meet(const char* name) {
    if (strcmp(name, "segv") == 0) {
        volatile int* nothing = NULL;
        *nothing = 1;
    } else if (strcmp(name, "bus") == 0) {
        /* A page of a mapping past the end of its (empty) file. */
        char path[] = "/tmp/velmo-example-bus-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) return;
        unlink(path);
        volatile char* page = mmap(NULL, 4096, PROT_READ, MAP_SHARED, fd, 0);
        if (page == MAP_FAILED) return;
        (void)page[0];
    } else if (strcmp(name, "fpe") == 0) {
        /* Both unknown to the compiler, which would otherwise turn a
         * division of 1 into comparisons. */
        volatile int one = 1, zero = 0;
        volatile int quotient = one / zero;
        (void)quotient;
    } else if (strcmp(name, "ill") == 0) {
        __builtin_trap();
    } else if (strcmp(name, "abrt") == 0) {
        abort();
    } else if (strcmp(name, "term") == 0) {
        raise(SIGTERM);
    } else if (strcmp(name, "hup") == 0) {
        raise(SIGHUP);
    } else if (strcmp(name, "int") == 0) {
        raise(SIGINT);
    }
}

static void* meetOnThread(void* name) {
    meet(name);
    return NULL;
}

static int meetOnMainThread(void* name) {
    meet(name);
    return 0;
}

/* "thread-<signal>", "call-<signal>" and "main-<signal>", once. */
static void endEditor(const char* fault) {
    static int done = 0;
    if (__atomic_load_n(&done, __ATOMIC_SEQ_CST)) return;
    if (strncmp(fault, "thread-", 7) == 0) {
        if (__atomic_exchange_n(&done, 1, __ATOMIC_SEQ_CST)) return;
        pthread_t thread;
        if (pthread_create(&thread, NULL, meetOnThread, (void*)(fault + 7)) == 0) pthread_join(thread, NULL);
    } else if (strncmp(fault, "call-", 5) == 0) {
        if (__atomic_exchange_n(&done, 1, __ATOMIC_SEQ_CST)) return;
        meet(fault + 5);
    } else if (strncmp(fault, "main-", 5) == 0) {
        /* The editor's main thread runs GLib's main context. */
        typedef unsigned (*IdleAdd)(int (*)(void*), void*);
        IdleAdd idleAdd = (IdleAdd)dlsym(RTLD_DEFAULT, "g_idle_add");
        if (idleAdd == NULL || __atomic_exchange_n(&done, 1, __ATOMIC_SEQ_CST)) return;
        idleAdd(meetOnMainThread, (void*)(fault + 5));
    }
}

/* The frame whose read ends the editor. */
static int endFrame(void) {
    const char* frame = getenv("VELMO_EXAMPLE_FAULT_FRAME");
    return frame != NULL && *frame != '\0' ? atoi(frame) : 20;
}

static void misbehave(int frame) {
    const char* fault = getenv("VELMO_EXAMPLE_FAULT");
    if (fault != NULL && frame == 1) act(fault);
    if (fault != NULL && frame == endFrame()) endEditor(fault);
}

size_t strftime(char* out, size_t room, const char* format, const struct tm* time) {
    typedef size_t (*Strftime)(char*, size_t, const char*, const struct tm*);
    static const char kMark[] = "velmo-fault ";
    const char* fault = getenv("VELMO_EXAMPLE_FAULT");
    if (format != NULL && fault != NULL && strncmp(fault, "script-", 7) == 0 &&
        strncmp(format, kMark, sizeof kMark - 1) == 0 && atoi(format + sizeof kMark - 1) == endFrame())
        meet(fault + 7);
    Strftime next = (Strftime)dlsym(RTLD_NEXT, "strftime");
    return next != NULL ? next(out, room, format, time) : 0;
}

static INPUT_HANDLE rawOpen(const char16_t* name) {
    /* "<fault>-open": the fault in the open of any file. */
    const char* fault = getenv("VELMO_EXAMPLE_FAULT");
    const size_t length = fault != NULL ? strlen(fault) : 0;
    if (length > 5 && strcmp(fault + length - 5, "-open") == 0) {
        char what[32] = {0};
        memcpy(what, fault, length - 5 < sizeof what - 1 ? length - 5 : sizeof what - 1);
        act(what);
    }
    char path[4096];
    toUtf8(name, path, sizeof path);
    FILE* stream = fopen(path, "rb");
    if (!stream) return NULL;
    File* file = calloc(1, sizeof *file);
    if (fread(&file->header, sizeof file->header, 1, stream) != 1 || memcmp(file->header.magic, "VRAW", 4) != 0 ||
        (file->header.bitCount != 24 && file->header.bitCount != 32)) {
        fclose(stream);
        free(file);
        return NULL;
    }
    file->stream = stream;
    file->video.biSize = 40;
    file->video.biWidth = (int32_t)file->header.width;
    file->video.biHeight = (int32_t)file->header.height;
    file->video.biPlanes = 1;
    file->video.biBitCount = (uint16_t)file->header.bitCount;
    file->video.biSizeImage = rawFrameSize(&file->header);
    file->audio.wFormatTag = 1;
    file->audio.nChannels = (uint16_t)file->header.channels;
    file->audio.nSamplesPerSec = file->header.sampleRate;
    file->audio.wBitsPerSample = 16;
    file->audio.nBlockAlign = (uint16_t)(file->header.channels * 2);
    file->audio.nAvgBytesPerSec = file->header.sampleRate * file->audio.nBlockAlign;
    return file;
}

static bool rawClose(INPUT_HANDLE handle) {
    File* file = handle;
    fclose(file->stream);
    free(file);
    return true;
}

static bool rawInfo(INPUT_HANDLE handle, INPUT_INFO* info) {
    File* file = handle;
    info->flag = 1 | (file->header.channels ? 2 : 0);
    info->rate = (int32_t)file->header.rate;
    info->scale = (int32_t)file->header.scale;
    info->n = (int32_t)file->header.frameCount;
    info->format = &file->video;
    info->format_size = sizeof file->video;
    info->audio_n = (int32_t)file->header.samples;
    info->audio_format = &file->audio;
    info->audio_format_size = sizeof file->audio;
    return true;
}

static int32_t rawReadVideo(INPUT_HANDLE handle, int32_t frame, void* buffer) {
    File* file = handle;
    misbehave(frame);
    if (frame < 0) frame = 0;
    if ((uint32_t)frame >= file->header.frameCount) frame = (int32_t)file->header.frameCount - 1;
    const uint32_t size = rawFrameSize(&file->header);
    fseek(file->stream, (long)(sizeof(RawHeader) + (uint64_t)size * (uint32_t)frame), SEEK_SET);
    return (int32_t)fread(buffer, 1, size, file->stream);
}

static int32_t rawReadAudio(INPUT_HANDLE handle, uint32_t start, uint32_t length, void* buffer) {
    File* file = handle;
    if (start >= file->header.samples) return 0;
    uint32_t n = file->header.samples - start;
    if (n > length) n = length;
    const uint32_t align = file->header.channels * 2;
    const uint64_t at = sizeof(RawHeader) + (uint64_t)rawFrameSize(&file->header) * file->header.frameCount +
                        (uint64_t)start * align;
    fseek(file->stream, (long)at, SEEK_SET);
    return (int32_t)(fread(buffer, align, n, file->stream));
}

/* It has no settings; the entry lets the tests show them through both kinds.
 * With VELMO_EXAMPLE_CONFIG naming a file it shows a settings window of its
 * own (class "velmo-example-config") until the window is destroyed: the
 * file's first line is its title, and a second line "pid" gives it the
 * process id of the program that shows it. */
static bool rawConfig(void* owner, void* module) {
    (void)owner, (void)module;
    const char* path = getenv("VELMO_EXAMPLE_CONFIG");
    FILE* file = path != NULL ? fopen(path, "r") : NULL;
    if (file == NULL) return true;
    char title[256] = {0}, kind[16] = {0};
    if (fgets(title, sizeof title, file) == NULL) title[0] = 0;
    if (fgets(kind, sizeof kind, file) == NULL) kind[0] = 0;
    fclose(file);
    title[strcspn(title, "\r\n")] = 0;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return true;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 240, 160, 0, 0, 0xFFFFFF);
    Xutf8SetWMProperties(display, window, title, title, NULL, 0, NULL, NULL, NULL);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    (const unsigned char*)title, (int)strlen(title));
    XClassHint hint = {(char*)"velmo-example-config", (char*)"velmo-example-config"};
    XSetClassHint(display, window, &hint);
    if (strncmp(kind, "pid", 3) == 0) {
        const unsigned long pid = (unsigned long)getpid();
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, (const unsigned char*)&pid, 1);
    }
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window) break;
    }
    XCloseDisplay(display);
    return true;
}

static InputPluginTable table = {
    INPUT_PLUGIN_FLAG_VIDEO | INPUT_PLUGIN_FLAG_AUDIO,
    u"Raw Example Reader",
    u"Raw (*.vraw)\0*.vraw\0",
    u"Example raw reader 1.0",
    rawOpen,
    rawClose,
    rawInfo,
    rawReadVideo,
    rawReadAudio,
    rawConfig,
};

VELMO_PLUGIN_EXPORT InputPluginTable* GetInputPluginTable(void) { return &table; }
