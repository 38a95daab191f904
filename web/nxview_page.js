// The page's own script: it runs nxview and hotkey, compiled to WebAssembly
// with the emulated PC under them, on the page. emscripten's loader follows
// this script in nxview.js and fills in the Module defined here.
//
// What runs where: the programs, the PC and the format program run in the
// WebAssembly module, on the page's thread. This script is the PC's
// surroundings, as the window host is in a desktop build: it draws the
// screen the web host (hosts/web_host.cpp) hands it on the canvas, keeps the
// keys typed until the program takes them, sounds the speaker's tones, and
// keeps the user's files in the page's memory file system. Nothing is sent
// anywhere.
//
// A program that waits for a key is paused (Asyncify) on a promise that the
// next key resolves, so a waiting program costs nothing. Each program run
// starts from the memory the module had when it was loaded, as a new process
// would, and the format program runs on a copy of the memory that is put
// back when it ends, so to nxview it is a program of its own.
"use strict";

var Module = (() => {
  const element = (id) => document.getElementById(id);
  const canvas = element("canvas");
  const screenBox = element("screen");
  const context = canvas.getContext("2d");
  const workDir = "/dos";        // the current directory: the user's files, work files
  const programDir = "/nx";      // where nxview finds the format program (-E)
  const closingKey = -2;         // what nextKey answers once the program is being closed

  let pristine = null;           // the module's memory as loaded
  let running = null;            // the promise of the run in progress
  let runningName = "";
  let closing = false;
  let keys = [];                 // keys typed, not yet taken by the program
  let waiter = null;             // resolves the program's pending key wait
  let waits = 0;
  let typedAhead = 0;            // keys typed while the program was busy
  let tones = 0;
  let held = 0;                  // BIOS shift flags of the keys held
  let shiftLeft = false, shiftRight = false;
  let frameWidth = 0, frameHeight = 0;
  let image = null;
  let fileName = "";             // the file nxview views
  let audio = null, audioEnd = 0, audioTimer = 0;
  let hotkeyUrl = "";

  // For the tests, and anyone curious: what the program is doing.
  const setState = (state) => {
    document.body.dataset.state = state;
    document.body.dataset.waits = String(waits);
    document.body.dataset.ahead = String(typedAhead);
    document.body.dataset.tones = String(tones);
  };
  const status = (text) => { element("status").textContent = text; };
  const output = (text) => { element("output").textContent += text + "\n"; };

  // ---- Strings and memory -------------------------------------------------

  // A C string in the module's memory, for a call that frees it afterwards.
  const cString = (text) => {
    const bytes = new TextEncoder().encode(text + "\0");
    const at = Module._malloc(bytes.length);
    Module.HEAPU8.set(bytes, at);
    return at;
  };
  const withStrings = (texts, call) => {
    const pointers = texts.map(cString);
    try { return call(...pointers); } finally { pointers.forEach((p) => Module._free(p)); }
  };

  const restoreMemory = (saved) => {
    const heap = Module.HEAPU8;
    heap.set(saved);
    heap.fill(0, saved.length);
  };

  // The files the module has open, by descriptor.
  const openFiles = () => new Set(Module.FS.streams.map((s, fd) => (s ? fd : -1)));

  // ---- The screen ---------------------------------------------------------

  // The canvas holds the screen at its own size; it is shown at the
  // monitor's 4:3 shape in whole multiples of device pixels where the space
  // holds them (the rule of the window host), drawn with sharp pixels.
  const layout = () => {
    if (frameWidth === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const top = screenBox.getBoundingClientRect().top + window.scrollY;
    const spaceWidth = Math.max(1, Math.floor(screenBox.clientWidth * ratio));
    const spaceHeight = Math.max(240, Math.floor((window.innerHeight - top - 16) * ratio));
    const width = Module._nx_screen_width(frameWidth, frameHeight, spaceWidth, spaceHeight);
    const height = Module._nx_screen_height(frameWidth, frameHeight, spaceWidth, spaceHeight);
    canvas.style.width = width / ratio + "px";
    canvas.style.height = height / ratio + "px";
  };

  const present = (rgb, width, height) => {
    if (width === 0 || height === 0) return;
    if (width !== frameWidth || height !== frameHeight) {
      frameWidth = canvas.width = width;
      frameHeight = canvas.height = height;
      image = context.createImageData(width, height);
      layout();
    }
    const source = Module.HEAPU8.subarray(rgb, rgb + width * height * 3);
    const target = image.data;
    for (let i = 0, j = 0; i < source.length; i += 3, j += 4) {
      target[j] = source[i];
      target[j + 1] = source[i + 1];
      target[j + 2] = source[i + 2];
      target[j + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  };

  // ---- Keys ---------------------------------------------------------------

  const trackHeld = (event, down) => {
    if (event.code === "ShiftLeft") shiftLeft = down;
    if (event.code === "ShiftRight") shiftRight = down;
    if (!event.shiftKey) shiftLeft = shiftRight = false;
    let flags = 0;
    if (shiftRight) flags |= 0x01;
    if (shiftLeft || (event.shiftKey && !shiftRight)) flags |= 0x02;
    if (event.ctrlKey) flags |= 0x04;
    if (event.altKey) flags |= 0x08;
    if (event.getModifierState && event.getModifierState("NumLock")) flags |= 0x20;
    if (event.getModifierState && event.getModifierState("CapsLock")) flags |= 0x40;
    held = flags;
  };

  // Keys typed while the program is busy wait here, as many as a held key
  // repeats in a few seconds; more are dropped, as a full keyboard buffer
  // drops them.
  const keysKept = 128;
  const deliver = (key) => {
    if (waiter) {
      const resolve = waiter;
      waiter = null;
      setState("running");
      resolve(key);
    } else if (keys.length < keysKept) {
      keys.push(key);
      typedAhead += 1;
    }
  };

  screenBox.addEventListener("keydown", (event) => {
    trackHeld(event, true);
    if (!running || closing) return;
    const key = withStrings([event.code, event.key],
                            (code, name) => Module._nx_browser_key(code, name, held));
    if (key < 0) return;
    event.preventDefault();
    deliver(key);
  });
  screenBox.addEventListener("keyup", (event) => trackHeld(event, false));
  window.addEventListener("blur", () => { held &= 0x60; shiftLeft = shiftRight = false; });

  // ---- The speaker --------------------------------------------------------

  // A square wave for each tone, one after the other; the audio context is
  // suspended a while after the last, so no audio runs while the page idles.
  const tone = (hz, milliseconds) => {
    tones += 1;
    try {
      if (!audio) {
        audio = new AudioContext();
        audio.onstatechange = () => { document.body.dataset.audio = audio.state; };
      }
    } catch (e) {
      return;
    }
    if (audio.state === "suspended") audio.resume();
    if (hz >= 20 && hz <= 20000) {
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = "square";
      oscillator.frequency.value = hz;
      gain.gain.value = 0.08;
      oscillator.connect(gain).connect(audio.destination);
      const start = Math.max(audio.currentTime, audioEnd);
      audioEnd = start + milliseconds / 1000;
      oscillator.start(start);
      oscillator.stop(audioEnd);
    }
    clearTimeout(audioTimer);
    audioTimer = setTimeout(() => audio.suspend(), milliseconds + 1500);
  };

  // ---- Pausing the program ------------------------------------------------

  // A pause of 0 lets the page handle what waits (keys, drawing) and comes
  // straight back, without a timer's delay.
  const channel = new MessageChannel();
  const resumes = [];
  channel.port1.onmessage = () => resumes.shift()();
  const pause = (milliseconds) => new Promise((resolve) => {
    if (milliseconds > 0) {
      setTimeout(resolve, milliseconds);
    } else {
      resumes.push(resolve);
      channel.port2.postMessage(0);
    }
  });

  const nextKey = () => {
    if (closing) return closingKey;
    if (keys.length) return keys.shift();
    waits += 1;
    setState("waiting");
    return new Promise((resolve) => { waiter = resolve; });
  };

  // ---- Programs -----------------------------------------------------------

  // The format program, started by nxview: it runs on a copy of the memory,
  // which is put back when it ends, and what it left open is closed. One that
  // stops with an error ends as an aborted process does (128 + SIGABRT),
  // and nxview goes on.
  const aborted = 134;
  const runInOwnMemory = (argc, argv) => {
    const saved = Module.HEAPU8.slice();
    const before = openFiles();
    try {
      return Module._nx_qvb(argc, argv);
    } catch (error) {
      output("qvb: stopped: " + error);
      return aborted;
    } finally {
      restoreMemory(saved);
      Module.FS.streams.forEach((s, fd) => {
        if (s && !before.has(fd)) Module.FS.close(s);
      });
    }
  };

  const updateButtons = () => {
    element("view").disabled = fileName === "";
    element("hotkey").disabled = pristine === null;
    element("stop").disabled = running === null;
    element("screenshot").disabled = frameWidth === 0;
  };

  // Ends the program in progress as a user would, with Esc until it ends.
  const stop = async () => {
    if (!running) return;
    closing = true;
    keys = [];
    if (waiter) {
      const resolve = waiter;
      waiter = null;
      resolve(closingKey);
    }
    await running;
  };

  // Starts a program; it runs until it ends, while the page goes on. One
  // program runs at a time: a run asked for while another is in progress
  // starts once that one has ended (it is stopped first), and of several
  // asked for meanwhile the last one starts.
  let wanted = null;
  let starting = false;

  const start = ({ name, args }) => {
    restoreMemory(pristine);
    element("output").textContent = "";
    keys = [];
    closing = false;
    runningName = name;
    setState("running");
    status(name + " is running: click the screen and type; Esc leaves.");
    running = Module.ccall("nx_run", "number", ["string", "string"], [name, args.join("\n")],
                           { async: true })
      .then((code) => status(name + " ended with status " + code + "."),
            (error) => status(name + " stopped: " + error))
      .then(() => {
        running = null;
        closing = false;
        waiter = null;
        setState("ended");
        if (name === "hotkey") offerHotkeyFile();
        updateButtons();
      });
    updateButtons();
    screenBox.focus();
  };

  const run = async (name, args) => {
    wanted = { name, args };
    if (starting) return;
    starting = true;
    try {
      while (wanted) {
        await stop();
        const next = wanted;
        wanted = null;
        start(next);
      }
    } finally {
      starting = false;
    }
  };

  // The adapter and the options from the page; nxview finds the format
  // program in its own directory unless -E says otherwise.
  const hostOptions = () => ["--adapter=" + element("adapter").value];
  const userOptions = () => element("options").value.split(/\s+/).filter((w) => w !== "");

  const viewFile = () => {
    if (fileName === "") return Promise.resolve();
    const options = userOptions();
    const program = options.some((o) => /^-e/i.test(o)) ? [] : ["-E" + programDir + "/"];
    return run("nxview", [...hostOptions(), fileName, ...program, ...options]);
  };

  const runHotkey = () => run("hotkey", [...hostOptions(), ...userOptions().filter((o) => o.startsWith("--"))]);

  // A name the file keeps in the work directory: its last part, without
  // anything a path would read.
  const safeName = (name) => {
    const last = name.split(/[\\/]/).pop().replace(/[\x00-\x1f\x7f]/g, "");
    return last === "" || last === "." || last === ".." ? "file" : last;
  };

  const openFile = async (file) => {
    if (!file || pristine === null) return;
    const data = new Uint8Array(await file.arrayBuffer());
    await stop();
    fileName = safeName(file.name);
    Module.FS.writeFile(workDir + "/" + fileName, data);
    await viewFile();
  };

  const download = (name, bytes, type) => {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 0);
  };

  const screenshot = () => {
    const path = "/tmp/screenshot.png";
    if (!withStrings([path], (p) => Module._nx_screenshot(p))) return;
    const bytes = Module.FS.readFile(path);
    Module.FS.unlink(path);
    const base = runningName === "hotkey" || fileName === "" ? "hotkey" : fileName;
    download(base.replace(/\.[^.]*$/, "") + ".png", bytes, "image/png");
  };

  const offerHotkeyFile = () => {
    const link = element("hotkey-file");
    const path = workDir + "/HotKey.cnf";
    if (hotkeyUrl) URL.revokeObjectURL(hotkeyUrl);
    hotkeyUrl = "";
    link.hidden = true;
    if (!Module.FS.analyzePath(path).exists) return;
    hotkeyUrl = URL.createObjectURL(new Blob([Module.FS.readFile(path)]));
    link.href = hotkeyUrl;
    link.hidden = false;
  };

  // ---- Start-up -----------------------------------------------------------

  const ready = () => {
    const FS = Module.FS;
    FS.mkdir(workDir);
    FS.mkdir(programDir);
    FS.chdir(workDir);
    pristine = Module.HEAPU8.slice();
    // The format program is part of the page; its file marks its place.
    FS.writeFile(programDir + "/qvb.exe", "the format program runs inside the page\n");
    const settings = ["qvb", "--write-settings=" + programDir + "/piktshot.&"];
    const pointers = settings.map(cString);
    const argv = Module._malloc(4 * (pointers.length + 1));
    Module.HEAPU32.set([...pointers, 0], argv >> 2);
    runInOwnMemory(pointers.length, argv);
    restoreMemory(pristine);

    element("file").addEventListener("change", (e) => openFile(e.target.files[0]));
    element("view").addEventListener("click", viewFile);
    element("hotkey").addEventListener("click", runHotkey);
    element("stop").addEventListener("click", stop);
    element("screenshot").addEventListener("click", screenshot);
    element("adapter").addEventListener("change", viewFile);
    element("options").addEventListener("change", viewFile);
    screenBox.addEventListener("dragover", (e) => {
      e.preventDefault();
      screenBox.classList.add("dropping");
    });
    screenBox.addEventListener("dragleave", () => screenBox.classList.remove("dropping"));
    screenBox.addEventListener("drop", (e) => {
      e.preventDefault();
      screenBox.classList.remove("dropping");
      openFile(e.dataTransfer.files[0]);
    });
    window.addEventListener("resize", layout);
    status("Ready: open a file, or run hotkey.");
    setState("ready");
    updateButtons();
  };

  return {
    print: (text) => output(text),
    printErr: (text) => output(text),
    onRuntimeInitialized: ready,
    onAbort: (what) => {
      status("The page stopped (" + what + "); reload it to start again.");
      setState("aborted");
    },
    // What the web host calls (hosts/web_host.cpp, web/nxview_web.cpp).
    page: {
      present,
      nextKey,
      takeKey: () => (keys.length && !closing ? keys.shift() : -1),
      held: () => held,
      closing: () => closing,
      pause,
      tone,
      runInOwnMemory,
    },
  };
})();
