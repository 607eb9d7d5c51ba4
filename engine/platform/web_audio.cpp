#include "engine/platform/web_audio.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>

#include "engine/audio/mixer.h"

// Called by the script processor: mixes into the output's buffer and returns where it lies.
extern "C" EMSCRIPTEN_KEEPALIVE float* dogrun_audio_pull(engine::WebAudioOutput* output,
                                                         int frames) {
    return output->Pull(frames);
}

namespace engine {

namespace {

// Sets up window.dogrunAudio: the unlock listeners, then on the first gesture the context and
// what feeds it. Where the browser has AudioWorklet, a worklet on the audio thread plays
// chunks of mixed frames (interleaved) that the page's thread mixes when the worklet asks,
// keeping about 64 ms queued; else, or when the worklet cannot start, a script processor
// copies the mixed frames into its two channels on the page's thread.
// JavaScript: kept as written.
// clang-format off
EM_JS(void, dogrun_audio_open, (void* output, int sampleRate, int frames), {
    var audio = {context: null, processor: null, node: null, path: "", failed: false};
    window.dogrunAudio = audio;
    var chunkFrames = 1024;
    // The worklet's side, as text: a module of its own made from a Blob.
    var worklet = "class DogrunMixer extends AudioWorkletProcessor {" +
        "constructor() { super(); this.chunks = []; this.at = 0; this.queued = 0; this.asked = false;" +
        "  this.port.onmessage = (e) => { this.chunks.push(e.data); this.queued += e.data.length / 2;" +
        "    this.asked = false; this.ask(); }; this.ask(); }" +
        "ask() { if (!this.asked && this.queued < " + 3 * chunkFrames + ") {" +
        "  this.asked = true; this.port.postMessage(" + chunkFrames + "); } }" +
        "process(inputs, outputs) { var left = outputs[0][0], right = outputs[0][1] || left;" +
        "  for (var i = 0; i < left.length; ++i) { var c = this.chunks[0];" +
        "    if (!c) { left[i] = right[i] = 0; continue; }" +
        "    left[i] = c[this.at]; right[i] = c[this.at + 1]; this.at += 2; this.queued -= 1;" +
        "    if (this.at >= c.length) { this.chunks.shift(); this.at = 0; } }" +
        "  this.ask(); return true; } }" +
        "registerProcessor('dogrun-mixer', DogrunMixer);";
    function startScriptProcessor() {
        try {
            audio.processor = audio.context.createScriptProcessor(frames, 0, 2);
        } catch (e) {
            audio.failed = true;
            console.info("audio: no sound: " + e);
            return;
        }
        audio.processor.onaudioprocess = function(event) {
            var out = event.outputBuffer;
            var n = Math.min(out.length, frames);
            var left = out.getChannelData(0);
            var right = out.getChannelData(1);
            var at = _dogrun_audio_pull(output, n) >> 2;
            var samples = HEAPF32;  // read after the pull: memory may have grown
            for (var i = 0; i < n; ++i) {
                left[i] = samples[at + 2 * i];
                right[i] = samples[at + 2 * i + 1];
            }
            for (var j = n; j < out.length; ++j) left[j] = right[j] = 0;
        };
        audio.processor.connect(audio.context.destination);
        audio.path = "script processor";
    }
    function startWorklet() {
        var url = URL.createObjectURL(new Blob([worklet], {type: "application/javascript"}));
        return audio.context.audioWorklet.addModule(url).then(function() {
            URL.revokeObjectURL(url);
            if (!audio.context) return;  // closed meanwhile
            var node = new AudioWorkletNode(audio.context, "dogrun-mixer",
                {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
            node.port.onmessage = function(e) {
                var n = Math.min(e.data | 0, frames);
                var at = _dogrun_audio_pull(output, n) >> 2;
                var chunk = HEAPF32.slice(at, at + 2 * n);  // after the pull: memory may have grown
                node.port.postMessage(chunk, [chunk.buffer]);
            };
            node.connect(audio.context.destination);
            audio.node = node;
            audio.path = "worklet";
        });
    }
    function start() {
        if (audio.failed) return;
        if (audio.context) {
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
        } catch (e) {
            audio.failed = true;
            audio.context = null;
            console.info("audio: no sound: " + e);
            return;
        }
        if (audio.context.audioWorklet && typeof AudioWorkletNode === "function") {
            startWorklet().catch(function(e) {
                console.info("audio: the worklet cannot start (" + e + "); a script processor plays");
                if (audio.context && !audio.processor) startScriptProcessor();
            });
        } else {
            startScriptProcessor();
        }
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
    // A tap while the game was loading counts: browsers that let a page which has had a
    // gesture start sound (the sticky activation) play from now on.
    if (navigator.userActivation && navigator.userActivation.hasBeenActive) start();
});
// clang-format on

// JavaScript: kept as written.
// clang-format off
EM_JS(void, dogrun_audio_close, (), {
    var audio = window.dogrunAudio;
    if (!audio) return;
    ["touchend", "pointerup", "mousedown", "keydown"].forEach(function(name) {
        window.removeEventListener(name, audio.start, true);
    });
    document.removeEventListener("visibilitychange", audio.onVisibility);
    if (audio.processor) {
        audio.processor.onaudioprocess = null;
        audio.processor.disconnect();
    }
    if (audio.node) {
        audio.node.port.onmessage = null;
        audio.node.disconnect();
    }
    if (audio.context) audio.context.close();
    audio.context = null;
    window.dogrunAudio = null;
});
// clang-format on

// 2: a worklet plays, 1: a script processor, 0: nothing yet.
// JavaScript: kept as written.
// clang-format off
EM_JS(int, dogrun_audio_path, (), {
    var audio = window.dogrunAudio;
    if (!audio) return 0;
    return audio.path === "worklet" ? 2 : audio.path ? 1 : 0;
});
// clang-format on

// JavaScript: kept as written.
// clang-format off
EM_JS(int, dogrun_audio_running, (), {
    var audio = window.dogrunAudio;
    return audio && audio.context && audio.context.state === "running" ? 1 : 0;
});
// clang-format on

}  // namespace

WebAudioOutput::WebAudioOutput(Mixer& mixer) : mixer_(mixer) {
    dogrun_audio_open(this, mixer_.sampleRate(), kBufferFrames);
}

WebAudioOutput::~WebAudioOutput() {
    dogrun_audio_close();
}

bool WebAudioOutput::IsRunning() const {
    return dogrun_audio_running() != 0;
}

const char* WebAudioOutput::Path() const {
    switch (dogrun_audio_path()) {
        case 2:
            return "worklet";
        case 1:
            return "script processor";
        default:
            return "";
    }
}

float* WebAudioOutput::Pull(int frames) {
    const int n = std::clamp(frames, 0, kBufferFrames);
    mixer_.Mix(buffer_, n);
    pulledFrames_ += static_cast<std::uint64_t>(n);
    return buffer_;
}

}  // namespace engine
