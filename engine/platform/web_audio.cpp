/*
 * Lets the browser's audio callback pull samples out of the mixer through one buffer in
 * WebAssembly memory. The constructor only installs page listeners; the first gesture builds the
 * context, after which each callback calls the exported function, Pull mixes and hands back the
 * buffer's address, and the script copies from there. The page-side state lives in
 * window.dogrunAudio, which the destructor tears down along with the listeners.
 */
#include "engine/platform/web_audio.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "engine/audio/mixer.h"

// Called by the script processor: mixes into the output's buffer and returns where it lies.
extern "C" EMSCRIPTEN_KEEPALIVE float* dogrun_audio_pull(engine::WebAudioOutput* output, int frames) {
    return output->Pull(frames);
}

namespace engine {

namespace {

// Sets up window.dogrunAudio: the unlock listeners, then on the first gesture the context and
// its processor, which copies the mixed frames (interleaved) into its two channels.
EM_JS(void, dogrun_audio_open, (void* output, int sampleRate, int frames), {
    var audio = {context: null, processor: null, failed: false};
    window.dogrunAudio = audio;
    function start() {
        // The listeners stay on after a failure, so this flag keeps later gestures from trying and
        // logging again.
        if (audio.failed) return;
        if (audio.context) {
            // Later gestures land here too: they revive a context the browser left suspended, but
            // not behind a hidden page.
            if (audio.context.state === "suspended" && !document.hidden) audio.context.resume();
            return;
        }
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) {
            audio.failed = true;
            console.info("audio: no sound: this browser has no WebAudio");
            return;
        }
        try {
            audio.context = new Context({sampleRate: sampleRate});
            audio.processor = audio.context.createScriptProcessor(frames, 0, 2);
        } catch (e) {
            audio.failed = true;
            // Dropping a context whose processor could not be made keeps onVisibility and
            // dogrun_audio_running from using it.
            audio.context = null;
            console.info("audio: no sound: " + e);
            return;
        }
        audio.processor.onaudioprocess = function(event) {
            var out = event.outputBuffer;
            var n = Math.min(out.length, frames);
            var left = out.getChannelData(0);
            var right = out.getChannelData(1);
            // The pull returns a byte address and HEAPF32 counts 4-byte floats, so address 4096
            // becomes index 1024.
            var at = _dogrun_audio_pull(output, n) >> 2;
            var samples = HEAPF32;  // read after the pull: memory may have grown
            for (var i = 0; i < n; ++i) {
                left[i] = samples[at + 2 * i];
                right[i] = samples[at + 2 * i + 1];
            }
            for (var j = n; j < out.length; ++j) left[j] = right[j] = 0;
        };
        audio.processor.connect(audio.context.destination);
        if (audio.context.state === "suspended") audio.context.resume();
    }
    audio.start = start;
    audio.onVisibility = function() {
        if (!audio.context) return;
        if (document.hidden) audio.context.suspend(); else audio.context.resume();
    };
    ["touchend", "pointerup", "mousedown", "keydown"].forEach(function(name) {
        window.addEventListener(name, start, true);
    });
    document.addEventListener("visibilitychange", audio.onVisibility);
});

EM_JS(void, dogrun_audio_close, (), {
    var audio = window.dogrunAudio;
    if (!audio) return;
    ["touchend", "pointerup", "mousedown", "keydown"].forEach(function(name) {
        // Removal must repeat the capture flag given when adding, or the listener stays.
        window.removeEventListener(name, audio.start, true);
    });
    document.removeEventListener("visibilitychange", audio.onVisibility);
    if (audio.processor) {
        // The handler holds the raw output pointer, so it is detached before the object goes.
        audio.processor.onaudioprocess = null;
        audio.processor.disconnect();
    }
    if (audio.context) audio.context.close();
    window.dogrunAudio = null;
});

EM_JS(int, dogrun_audio_running, (), {
    var audio = window.dogrunAudio;
    return audio && audio.context && audio.context.state === "running" ? 1 : 0;
});

}  // namespace

WebAudioOutput::WebAudioOutput(Mixer& mixer) : mixer_(mixer) {
    dogrun_audio_open(this, mixer_.sampleRate(), kBufferFrames);
}

WebAudioOutput::~WebAudioOutput() { dogrun_audio_close(); }

bool WebAudioOutput::IsRunning() const { return dogrun_audio_running() != 0; }

float* WebAudioOutput::Pull(int frames) {
    // The clamp keeps the mix inside buffer_, 2048 frames or 4096 floats, whatever count is passed
    // in.
    mixer_.Mix(buffer_, std::clamp(frames, 0, kBufferFrames));
    return buffer_;
}

}  // namespace engine
