// The page: its words in the reader's language, its forms, and what the
// worker sends back, shown. The work itself is the programs', in the
// worker and in the module.
import { Cancelled, Programs, Unreadable, bytesOfChosen, fill } from "./module.js";

// Until the module runs, the page says how to make it start, in both
// languages, as nothing else of it can be said yet; a failure adds why.
const programs = await Programs.load().catch((error) => {
  document.getElementById("starting").append(` (${error})`);
  throw error;
});
const tr = (english) => programs.tr(english);
const trPlural = (singular, plural, count) => programs.trPlural(singular, plural, count);

// What the page says itself; the programs' own messages come from the
// module in the same language.
function pageWords() {
  return {
    title: tr("etape3: RSA decryption, step by step"),
    intro: tr(
      "Everything happens in this page, on this machine: no file and no key leaves it."),
    sections: tr("Sections"),
    projector: tr("Projector size"),
    decryptTitle: tr("Decrypt"),
    lessonTitle: tr("One ciphertext, step by step"),
    encryptTitle: tr("Encrypt"),
    keyTitle: tr("Make a key"),
    checkTitle: tr("Check a copy"),
    decryptHow: tr(
      "Choose a file of records, such as Etape4.bin, or drop it here, with its key: n and d, " +
        "or the settings file that holds them."),
    recordsFile: tr("File of records (Etape4.bin)"),
    chooseFile: tr("Choose a file"),
    useExample: tr("Use the example"),
    modulus: tr("Modulus n"),
    privateExponent: tr("Private exponent d"),
    publicExponent: tr("Public exponent e"),
    publicExponentOptional: tr("Public exponent e (optional)"),
    settingsFile: tr("or a settings file (etape3.conf)"),
    decryptButton: tr("Decrypt"),
    decryptAnyway: tr("Decrypt it all the same"),
    cancel: tr("Cancel"),
    progress: tr("Progress"),
    textHeading: tr("The text"),
    downloadText: tr("Download the text"),
    copyText: tr("Copy the text"),
    downloadTrace: tr("Download the trace"),
    copyTrace: tr("Copy the trace's first lines"),
    traceHeading: tr("The trace"),
    explanationHeading: tr("One record explained"),
    recordNav: tr("Records"),
    previousRecord: tr("Previous record"),
    nextRecord: tr("Next record"),
    recordNumber: tr("Record"),
    practiseRecord: tr("Work this record out by hand"),
    copyLink: tr("Copy a link to this exercise"),
    lessonHow: tr(
      "Type a ciphertext c, or a character to encrypt with e, under a key n and d: the page " +
        "shows its steps, then a table to fill in by hand, each cell checked as you leave it."),
    ciphertext: tr("Ciphertext c"),
    characterToEncrypt: tr("or a character to encrypt"),
    publicExponentForCharacter: tr("Public exponent e (for a character)"),
    lessonButton: tr("Show the steps"),
    exerciseKey: tr("Use the exercise's key"),
    practiceHeading: tr("Your turn: fill in the table"),
    practiceHow: tr(
      "Write d, nb and resultat after each step, as the trace line shows them. Each cell is " +
        "checked when you leave it; a row's button shows its answer. The worksheet to print " +
        "is the same table on paper."),
    stepColumn: tr("step"),
    bitColumn: tr("bit"),
    answerColumn: tr("answer"),
    downloadWorksheet: tr("Download the worksheet to print"),
    encryptHow: tr(
      "Type a text or choose a file, give the public key (n and e, or a settings file), and " +
        "download the records, one for each byte of the text."),
    textToEncrypt: tr("Text to encrypt"),
    textFile: tr("or a text file"),
    encryptButton: tr("Encrypt"),
    downloadRecords: tr("Download Etape4.bin"),
    keyHow: tr(
      "Two random primes, drawn by this browser, make the key: the teacher's settings file " +
        "holds all of it, the students' one only n and d."),
    bits: tr("Bits of n (from 9 to 31)"),
    lambda: tr("d modulo lambda(n) rather than phi(n)"),
    keyButton: tr("Make a key"),
    keyCaption: tr("The key"),
    teacherFile: tr("Download the teacher's settings file"),
    studentsFile: tr("Download the students' settings file"),
    copyKey: tr("Copy the key"),
    useKey: tr("Use this key on this page"),
    checkHow: tr(
      "Choose the file of records, its key, and what a student's program wrote for it: the " +
        "page finds the first difference and names the mistake."),
    copyFile: tr("The student's output"),
    checkButton: tr("Check"),
    reportHeading: tr("The report"),
    footer: tr(
      "etape3 in the browser: the same computation as the programs etape3, chiffre, cle and " +
        "corrige, and the same messages."),
  };
}

const $ = (id) => document.getElementById(id);
let french = false;

// What shows a result again in the new language.
const refreshers = [];

function showWords() {
  programs.useLanguage(french);
  document.documentElement.lang = french ? "fr" : "en";
  const words = pageWords();
  for (const element of document.querySelectorAll("[data-word]"))
    element.textContent = words[element.dataset.word];
  for (const element of document.querySelectorAll("[data-label]"))
    element.setAttribute("aria-label", words[element.dataset.label]);
  document.title = words.title;
  const other = $("language");
  other.textContent = french ? "English" : "Français";
  other.lang = french ? "en" : "fr";
  other.setAttribute("aria-label", french ? "Read this page in English" : "Lire cette page en français");
  for (const choice of fileChoices) choice.show();
  for (const refresh of refreshers) refresh();
  // Last, as a status may say what a result shows.
  for (const [id, { render, failed }] of statuses) say(id, render, failed);
}

function saved(name) {
  try {
    return localStorage.getItem(name);
  } catch {
    return null;
  }
}

function save(name, value) {
  try {
    localStorage.setItem(name, value);
  } catch {
    // A page opened from a file may have no storage: the choice lasts as long as the page.
  }
}

function prefersFrench() {
  const language = saved("etape3-language");
  if (language) return language === "fr";
  for (const language of navigator.languages || [navigator.language]) {
    if (/^fr\b/i.test(language)) return true;
    if (/^en\b/i.test(language)) return false;
  }
  return false;
}

// A status line says what the last request of its form came to. It is
// kept as the way to say it, so that it is said again in another language.
const statuses = new Map();

async function say(id, render, failed = false) {
  statuses.set(id, { render, failed });
  const text = await render();
  if (statuses.get(id)?.render !== render) return;
  $(id).textContent = text;
  $(id).classList.toggle("error", failed);
}

function unsay(id) {
  statuses.delete(id);
  $(id).textContent = "";
  $(id).classList.remove("error");
}


// The worker, one request at a time.
const worker = new Worker("worker.js", { type: "module" });
const workerReady = new Promise((resolve) => {
  worker.addEventListener("message", function first(event) {
    if (event.data.ready) {
      worker.removeEventListener("message", first);
      resolve();
    }
  });
});
let nextRequest = 1;
const waiting = new Map();
worker.addEventListener("message", (event) => {
  const { id, done, failed, unreadable, cancelled, progress, total } = event.data;
  const request = waiting.get(id);
  if (!request) return;
  if (progress !== undefined) return request.onProgress?.(progress, total);
  waiting.delete(id);
  if (cancelled) request.reject(new Cancelled());
  else if (unreadable !== undefined) request.reject(new Unreadable(unreadable));
  else if (failed !== undefined) request.reject(new Error(failed));
  else request.resolve(done);
});

// A request to the worker; `started` learns its number, which cancels it.
async function ask(what, request, onProgress, started) {
  await workerReady;
  const id = nextRequest++;
  started?.(id);
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject, onProgress });
    worker.postMessage({ id, what, french, ...request });
  });
}

// What went wrong, as the form's status says it.
function problemOf(error) {
  if (error instanceof Unreadable || error?.name === "NotReadableError") {
    const name = error.file || "";
    return () =>
      fill(tr("The file {0} could not be read: it may have changed or moved since it was chosen, " +
              "or be too large for this browser. Choose it again, or a smaller one."), [name]);
  }
  const text = String(error?.message || error);
  return () => text;
}


// A form's handler, whose every failure its status says.
function handle(form, status, handler) {
  $(form).addEventListener("submit", async (event) => {
    event.preventDefault();
    try {
      await handler();
    } catch (error) {
      say(status, problemOf(error), true);
    }
  });
}

// The files a form has: chosen with its button, dropped on it, or the example.
const fileChoices = [];
class FileChoice {
  constructor(input, shown) {
    this.input = $(input);
    this.shown = $(shown);
    this.file = null;
    this.example = false;
    this.input.addEventListener("change", () => this.take(this.input.files[0] || null));
    fileChoices.push(this);
  }

  take(file, example = false) {
    // The input holds no file that it did not choose itself.
    if (file !== this.input.files[0]) this.input.value = "";
    this.file = file;
    this.example = example && file !== null;
    this.show();
  }

  show() {
    this.shown.textContent = !this.file
      ? tr("No file chosen")
      : this.example
        ? fill(tr("{0}, the example"), [this.file.name])
        : this.file.name;
  }
}

for (const button of document.querySelectorAll("button.choose"))
  button.addEventListener("click", () => $(button.dataset.file).click());

async function example(name) {
  const response = await fetch(name);
  return new File([await response.blob()], name);
}

// Dropped files go where their names say: a .conf is settings, and the
// rest the form's other file.
function dropOn(form, place) {
  const zone = $(form).closest("section");
  zone.addEventListener("dragover", (event) => {
    event.preventDefault();
    zone.classList.add("dragging");
  });
  zone.addEventListener("dragleave", () => zone.classList.remove("dragging"));
  zone.addEventListener("drop", (event) => {
    event.preventDefault();
    zone.classList.remove("dragging");
    for (const file of event.dataTransfer.files) place(file);
  });
}

const isSettings = (file) => /\.conf$/i.test(file.name);

function download(link, blob, name) {
  forget(link);
  link.href = URL.createObjectURL(blob);
  link.download = name;
}

function forget(link) {
  if (link.href) URL.revokeObjectURL(link.href);
  link.removeAttribute("href");
}

// A section's results shown, or none: a refused request leaves nothing
// of the one before it.
function showResult(id, shown) {
  $(id).hidden = !shown;
  $(id).closest("section").classList.toggle("has-result", shown);
}

// A button that stays where the focus is while it cannot be used: a
// disabled one would drop the focus to the page.
function usable(id, can) {
  $(id).setAttribute("aria-disabled", can ? "false" : "true");
}
const isUsable = (id) => $(id).getAttribute("aria-disabled") !== "true";

// The key a program takes, from its form's fields and settings file:
// {n, d or e}, or the way to say the program's message that refuses it.
async function keyOf(check, fields, settings) {
  const file = await bytesOfChosen(settings.file, settings.file?.name);
  const values = fields.map((id) => (id ? $(id).value.trim() : ""));
  const name = settings.file ? settings.file.name : "";
  const call = () => programs.call(check, ...values, file, name);
  if (call() === 0) return { key: programs.replyJson() };
  return { refused: () => (call(), programs.reply()) };
}

async function copy(text) {
  await navigator.clipboard.writeText(text);
  $("copied").textContent = "";
  $("copied").textContent = tr("Copied.");
}

function copyButton(id, text) {
  $(id).addEventListener("click", () => copy(text()).catch(() => {}));
}

// Sizes as a reader reads them: "6.1 GB".
function sizeOf(bytes) {
  const units = [[1e9, tr("{0} GB")], [1e6, tr("{0} MB")], [1e3, tr("{0} kB")]];
  const format = new Intl.NumberFormat(french ? "fr-FR" : "en-US", { maximumFractionDigits: 1 });
  for (const [unit, pattern] of units)
    if (bytes >= unit) return fill(pattern, [format.format(bytes / unit)]);
  return fill(tr("{0} bytes"), [bytes]);
}

const count = (value) => new Intl.NumberFormat(french ? "fr-FR" : "en-US").format(value);

// Powers written as powers: c^13 as c with 13 raised, * as ×.
function withPowers(text) {
  const fragment = document.createDocumentFragment();
  const parts = text.replaceAll(" * ", " × ").split(/\^(\d+|k)/);
  parts.forEach((part, i) => {
    if (i % 2 === 0) {
      fragment.append(part);
    } else {
      const power = document.createElement("sup");
      power.textContent = part;
      fragment.append(power);
    }
  });
  return fragment;
}

function element(tag, text, className) {
  const made = document.createElement(tag);
  if (text !== undefined) made.append(typeof text === "string" ? withPowers(text) : text);
  if (className) made.className = className;
  return made;
}

// A record explained, as a table whose rows that multiply are marked,
// beside the bits of d that make them.
function recordView(r, prefix) {
  const view = document.createDocumentFragment();
  if (r.note) view.append(element("p", r.note, "warnings"));
  const box = element("div", undefined, "table-box");
  box.tabIndex = 0;
  box.setAttribute("role", "region");
  box.setAttribute("aria-labelledby", `${prefix}-caption`);
  const table = document.createElement("table");
  table.className = "steps";
  const caption = element("caption", r.title);
  caption.id = `${prefix}-caption`;
  const head = document.createElement("thead");
  const headings = document.createElement("tr");
  for (const heading of [r.step, r.bit, "2^k", "d", "nb", "resultat"]) {
    const th = element("th", heading);
    th.scope = "col";
    headings.append(th);
  }
  head.append(headings);
  const body = document.createElement("tbody");
  r.steps.forEach((s, i) => {
    const row = document.createElement("tr");
    // Where the bit is 1, resultat is multiplied.
    if (s.bit === "1") row.className = "multiply";
    const number = element("th", String(i + 1));
    number.scope = "row";
    row.append(number);
    for (const value of [s.bit, s.weight, s.d, s.nb, s.resultat]) row.append(element("td", value));
    body.append(row);
  });
  table.append(caption, head, body);
  box.append(table);
  view.append(box, element("div", r.plaintext, "plaintext"), element("p", r.cost, "cost"));
  return view;
}

// Decrypt.
const decryptRecords = new FileChoice("decrypt-file", "decrypt-file-name");
const decryptSettings = new FileChoice("decrypt-settings", "decrypt-settings-name");
const traceShownMax = 64 * 1024;
// Past this much trace the page asks before it fills the browser's memory.
const traceAskAbove = 1024 * 1024 * 1024;
const traceSample = 16 * 1024;
// The most trace a byte of records makes: 63 steps of three 19-digit numbers.
const tracePerByteMax = 600;
let decrypted = null;  // {file, n, d, records}
let decrypting = null; // the worker's number of the decryption under way
let wantedRecord = null;  // the record a link asked for

function clearDecrypted() {
  decrypted = null;
  showResult("decrypt-result", false);
  $("decrypt-text").textContent = "";
  $("decrypt-trace").textContent = "";
  $("decrypt-trace-note").textContent = "";
  $("decrypt-warnings").replaceChildren();
  $("explain-record").replaceChildren();
  $("explain-said").textContent = "";
  forget($("decrypt-text-download"));
  forget($("decrypt-trace-download"));
}

// The example in a form: its records chosen, and its key in the fields
// n and d rather than as a settings file, so that the page shows it.
async function useExample(records, settings, [n, d]) {
  records.take(await example("Etape4.bin"), true);
  const { key } = await keyOf("decryption_key", ["", "", ""], { file: await example("etape3.conf") });
  if (key) {
    $(n).value = key.n;
    $(d).value = key.d;
  }
  settings.take(null);
}

$("decrypt-example").addEventListener("click", async () => {
  await useExample(decryptRecords, decryptSettings, ["decrypt-n", "decrypt-d"]);
  $("decrypt-form").requestSubmit();
});
dropOn("decrypt-form", (file) => (isSettings(file) ? decryptSettings : decryptRecords).take(file));

// The trace that the whole file will make, from that of its first records.
async function traceEstimate(key, file) {
  if (file.size * tracePerByteMax <= traceAskAbove) return 0;
  const sample = await bytesOfChosen(file.slice(0, traceSample), file.name);
  const run = programs.call("decryption_start", key.n, key.d);
  if (run === 0) return 0;
  try {
    programs.call("decryption_feed", run, sample, 1);
    const m = programs.module;
    return sample.length ? (m._decryption_trace_size(run) / sample.length) * file.size : 0;
  } finally {
    programs.module._decryption_free(run);
  }
}

// Asks the reader before a long and heavy work: true to go on.
function askFirst(text) {
  const box = $("decrypt-ask");
  $("decrypt-ask-text").textContent = text;
  box.hidden = false;
  $("decrypt-ask-yes").focus();
  return new Promise((resolve) => {
    const answer = (yes) => () => {
      box.hidden = true;
      $("decrypt-ask-yes").onclick = $("decrypt-ask-no").onclick = null;
      $("decrypt-go").focus();
      resolve(yes);
    };
    $("decrypt-ask-yes").onclick = answer(true);
    $("decrypt-ask-no").onclick = answer(false);
  });
}

handle("decrypt-form", "decrypt-status", async () => {
  if (decrypting !== null || !$("decrypt-ask").hidden) return;
  clearDecrypted();
  if (!decryptRecords.file) return say("decrypt-status", () => tr("Choose a file of records first."), true);
  const { key, refused } = await keyOf("decryption_key", ["decrypt-n", "decrypt-d", ""], decryptSettings);
  if (refused) return say("decrypt-status", refused, true);
  const file = decryptRecords.file;
  const estimate = await traceEstimate(key, file);
  if (estimate > traceAskAbove) {
    const records = Math.floor(file.size / 8);
    const question = () =>
      fill(tr("This file holds {0} records: their trace will take about {1}, {2} bytes for each " +
              "byte of records, in this browser's memory and storage. Decrypt it all the same?"),
           [count(records), sizeOf(estimate), Math.round(estimate / file.size)]);
    unsay("decrypt-status");
    if (!(await askFirst(question()))) return say("decrypt-status", () => tr("Nothing was decrypted."));
  }
  const box = $("decrypt-progress-box");
  const bar = $("decrypt-progress");
  bar.value = 0;
  box.hidden = false;
  usable("decrypt-go", false);
  say("decrypt-status", () => tr("Decrypting..."));
  try {
    const done = await ask("decrypt", { file, name: file.name, n: key.n, d: key.d }, (at, total) => {
      bar.value = total ? at / total : 1;
    }, (id) => (decrypting = id));
    decrypted = { file, n: key.n, d: key.d, records: done.records };
    await showDecrypted(done);
  } catch (error) {
    clearDecrypted();
    if (error instanceof Cancelled)
      return say("decrypt-status", () => tr("The decryption was cancelled: nothing of it was kept."));
    throw error;
  } finally {
    decrypting = null;
    box.hidden = true;
    usable("decrypt-go", true);
  }
});

$("decrypt-cancel").addEventListener("click", () => {
  if (decrypting !== null) worker.postMessage({ cancel: decrypting });
  $("decrypt-go").focus();
});

function showOutcome(records, warnings) {
  say("decrypt-status", () =>
    records === 0
      ? tr("Nothing was decrypted: the file holds no whole record.")
      : fill(trPlural("{0} record decrypted.", "{0} records decrypted.", records), [count(records)]));
  $("decrypt-warnings").replaceChildren(
    ...warnings.map((text) => element("p", fill(tr("{0}: warning: {1}"), ["etape3", text]))));
}

function traceNote() {
  if (!decrypted || decrypted.traceSize <= traceShownMax) return "";
  return fill(tr("The beginning of the trace; all of it, {0} bytes, is in the file to download."),
              [count(decrypted.traceSize)]);
}

async function showDecrypted(done) {
  const records = done.records;
  showOutcome(records, done.warnings);
  showResult("decrypt-result", true);
  // No record, nothing to show but why: no empty boxes, nothing to download.
  $("decrypt-output").hidden = records === 0;
  $("explain").hidden = records === 0;
  if (records === 0) return;
  const decoder = new TextDecoder();
  $("decrypt-text").textContent = decoder.decode(await done.text.arrayBuffer());
  const shown = decoder.decode(await done.trace.slice(0, traceShownMax).arrayBuffer());
  $("decrypt-trace").textContent = shown;
  decrypted.traceSize = done.trace.size;
  $("decrypt-trace-note").textContent = traceNote();
  download($("decrypt-text-download"), done.text, tr("text.txt"));
  download($("decrypt-trace-download"), done.trace, tr("trace.txt"));
  $("explain-number").max = records;
  $("explain-number").value = Math.min(records, wantedRecord || 1);
  wantedRecord = null;
  await explain();
}

let explained = null;  // the record shown: its JSON

async function explain() {
  if (!decrypted || decrypted.records === 0) return;
  const records = decrypted.records;
  const typed = Math.trunc(Number($("explain-number").value));
  const number = Math.min(records, Math.max(1, typed || 1));
  $("explain-number").value = number;
  const asked = decrypted;
  const r = await ask("explain", { file: asked.file, n: asked.n, d: asked.d, number });
  if (decrypted !== asked) return;
  explained = r;
  $("explain-header").replaceChildren(withPowers(r.header));
  $("explain-count").textContent = fill(tr("of {0}"), [count(records)]);
  $("explain-record").replaceChildren(recordView(r, "explain"));
  // One line for those who listen, rather than the whole table again.
  $("explain-said").textContent = fill(tr("Record {0} of {1}, {2}"), [number, count(records), r.plaintext]);
  usable("explain-previous", number > 1);
  usable("explain-next", number < records);
}

function moveBy(step) {
  return () => {
    const id = step < 0 ? "explain-previous" : "explain-next";
    if (!isUsable(id)) return;
    $("explain-number").value = Number($("explain-number").value) + step;
    explain();
  };
}
$("explain-previous").addEventListener("click", moveBy(-1));
$("explain-next").addEventListener("click", moveBy(1));
// A number typed whole: a field left empty on the way is no number yet.
$("explain-number").addEventListener("change", () => {
  if ($("explain-number").value.trim() !== "" && Number.isFinite(Number($("explain-number").value)))
    explain();
});
refreshers.push(async () => {
  if (!decrypted) return;
  showOutcome(decrypted.records, await ask("warnings", { name: decrypted.file.name }));
  if (decrypted.records > 0) {
    $("decrypt-trace-note").textContent = traceNote();
    await explain();
  }
});

copyButton("decrypt-text-copy", () => $("decrypt-text").textContent);
copyButton("decrypt-trace-copy", () => $("decrypt-trace").textContent.split("\n").slice(0, 40).join("\n") + "\n");

// A link that holds an exercise in its fragment, which no server sees.
function linkTo(values) {
  const url = new URL(location.href);
  url.hash = new URLSearchParams(values).toString();
  return url.href;
}

copyButton("explain-link", () =>
  linkTo({ n: decrypted.n, d: decrypted.d, record: $("explain-number").value }));

// The record the lesson works out next, when it is a file's: its number and the file's name.
let practised = null;

$("explain-practise").addEventListener("click", () => {
  if (!explained || !decrypted) return;
  practised = { number: explained.number, name: decrypted.file.name };
  $("lesson-n").value = decrypted.n;
  $("lesson-d").value = decrypted.d;
  $("lesson-c").value = explained.c;
  $("lesson-character").value = "";
  $("lesson-form").requestSubmit();
  $("lesson").scrollIntoView();
});

// One ciphertext, step by step, and the table to fill in.
let lesson = null;  // {n, d, c, r, name, number}

function clearLesson() {
  lesson = null;
  showResult("lesson-result", false);
  $("lesson-record").replaceChildren();
  $("practice-table").tBodies[0].replaceChildren();
  forget($("practice-worksheet"));
}

async function recordsOfLesson(key) {
  const character = $("lesson-character").value;
  const c = $("lesson-c").value.trim();
  if (c !== "" || character === "") {
    const call = () => programs.call("record_of", c === "" ? " " : c);
    if (call() !== 0) return { refused: () => (call(), programs.reply()) };
    return { records: programs.replyBytes() };
  }
  const { key: withE, refused } = await keyOf("encryption_key", ["lesson-n", "lesson-e"], { file: null });
  if (refused) return { refused };
  programs.call("encrypt", withE.n, withE.e, new TextEncoder().encode(character));
  return { records: programs.replyBytes() };
}

handle("lesson-form", "lesson-status", async () => {
  const from = practised || { number: 1, name: "" };
  practised = null;
  clearLesson();
  const { key, refused } = await keyOf("decryption_key", ["lesson-n", "lesson-d", ""], { file: null });
  if (refused) return say("lesson-status", refused, true);
  const made = await recordsOfLesson(key);
  if (made.refused) return say("lesson-status", made.refused, true);
  const explainLesson = () => {
    programs.call("explain_record", key.n, key.d, from.number, made.records);
    return programs.replyJson();
  };
  lesson = { n: key.n, d: key.d, explain: explainLesson, ...from };
  showLesson();
  say("lesson-status", () => lesson ? lesson.r.plaintext : "");
});

function showLesson() {
  lesson.r = lesson.explain();
  lesson.c = lesson.r.c;
  $("lesson-record").replaceChildren(recordView(lesson.r, "lesson"));
  const kept = [...$("practice-table").querySelectorAll("input")].map((input) => input.value);
  $("practice-table").tBodies[0].replaceChildren(...practiceRows(lesson.r));
  [...$("practice-table").querySelectorAll("input")].forEach((input, i) => {
    input.value = kept[i] || "";
    if (input.value) checkCell(input);
  });
  // As etape3 warns of it: products too long for a calculator, and how to make a small key.
  programs.call("worksheet_warning_of", lesson.n);
  const warning = programs.reply();
  $("practice-warning").textContent = warning ? fill(tr("{0}: warning: {1}"), ["etape3", warning]) : "";
  $("practice-warning").hidden = !warning;
  programs.call("worksheet_page", lesson.n, lesson.d, lesson.c, lesson.number, lesson.name);
  download($("practice-worksheet"), new Blob([programs.replyBytes()], { type: "text/html" }), tr("worksheet.html"));
  showResult("lesson-result", true);
}

const columns = ["d", "nb", "resultat"];

function practiceRows(r) {
  const start = document.createElement("tr");
  start.append(element("th", tr("start")), element("td", ""));
  for (const value of [lesson.d, r.c, "1"]) start.append(element("td", value));
  start.append(element("td", ""));
  start.firstChild.scope = "row";
  const rows = [start];
  r.steps.forEach((s, i) => {
    const row = document.createElement("tr");
    const number = element("th", String(i + 1));
    number.scope = "row";
    row.append(number, element("td", s.bit));
    for (const [column, name] of columns.entries()) {
      const cell = document.createElement("td");
      const input = document.createElement("input");
      input.type = "text";
      input.inputMode = "numeric";
      input.autocomplete = "off";
      input.spellcheck = false;
      input.id = `practice-${i + 1}-${name}`;
      input.dataset.step = i + 1;
      input.dataset.column = column;
      input.setAttribute("aria-label", fill(tr("{0} after step {1}"), [name, i + 1]));
      const verdict = element("span", undefined, "verdict");
      verdict.id = `${input.id}-verdict`;
      input.setAttribute("aria-describedby", verdict.id);
      // Checked when it is left, as soon as it holds something new.
      input.addEventListener("focusout", () => {
        if (input.value !== input.dataset.checked) checkCell(input);
      });
      cell.append(input, verdict);
      row.append(cell);
    }
    const show = element("button", tr("Show the answer"));
    show.type = "button";
    show.id = `practice-${i + 1}-show`;
    show.addEventListener("click", () => {
      for (const name of columns) {
        const input = $(`practice-${i + 1}-${name}`);
        input.value = cellVerdict(input, "0").answer;
        checkCell(input);
      }
    });
    const last = document.createElement("td");
    last.append(show);
    row.append(last);
    rows.push(row);
  });
  return rows;
}

// The verdict on a value in a cell, from the row above as the student wrote it.
function cellVerdict(input, value) {
  const step = Number(input.dataset.step);
  const above = step === 1 ? [lesson.d, lesson.c, "1"]
                           : columns.map((name) => $(`practice-${step - 1}-${name}`).value.trim());
  programs.call("worksheet_cell", lesson.n, lesson.d, lesson.c, step, Number(input.dataset.column),
                value, ...above.map((v) => v || " "));
  return programs.replyJson();
}

function checkCell(input) {
  input.dataset.checked = input.value;
  const verdict = $(`${input.id}-verdict`);
  if (input.value.trim() === "") {
    verdict.textContent = "";
    verdict.className = "verdict";
    return;
  }
  const answer = cellVerdict(input, input.value.trim());
  verdict.textContent = (answer.right ? "✓ " : "✗ ") + answer.why;
  verdict.className = answer.right ? "verdict right" : "verdict wrong";
  input.setAttribute("aria-invalid", answer.right ? "false" : "true");
  $("practice-said").textContent = verdict.textContent;
}

refreshers.push(() => {
  if (lesson) showLesson();
});

$("lesson-example").addEventListener("click", () => {
  programs.call("exercise_key");
  const k = programs.replyJson();
  $("lesson-n").value = k.n;
  $("lesson-d").value = k.d;
  $("lesson-e").value = k.e;
});

copyButton("lesson-link", () => linkTo({ n: lesson.n, d: lesson.d, c: lesson.c }));

// Encrypt.
const encryptText = new FileChoice("encrypt-file", "encrypt-file-name");
const encryptSettings = new FileChoice("encrypt-settings", "encrypt-settings-name");
dropOn("encrypt-form", (file) => (isSettings(file) ? encryptSettings : encryptText).take(file));

handle("encrypt-form", "encrypt-status", async () => {
  forget($("encrypt-download"));
  showResult("encrypt-result", false);
  const { key, refused } = await keyOf("encryption_key", ["encrypt-n", "encrypt-e"], encryptSettings);
  if (refused) return say("encrypt-status", refused, true);
  const text = encryptText.file
    ? await bytesOfChosen(encryptText.file, encryptText.file.name)
    : new TextEncoder().encode($("encrypt-text").value);
  const done = await ask("encrypt", { n: key.n, e: key.e, text });
  download($("encrypt-download"), done.records, "Etape4.bin");
  showResult("encrypt-result", true);
  say("encrypt-status", () =>
    fill(trPlural("{0} record made, one for each byte of the text.",
                  "{0} records made, one for each byte of the text.", text.length), [count(text.length)]));
});

// Make a key.
let made = null;

function showKey(k) {
  const rows = [["p", k.p], ["q", k.q], ["n = p × q", k.n], ["φ(n) = (p − 1)(q − 1)", k.phi],
                [tr("λ(n) = lcm(p − 1, q − 1)"), k.lambda], ["e", k.e], ["d", k.d]].map(([name, value]) => {
    const row = document.createElement("tr");
    const head = element("th", name);
    head.scope = "row";
    row.append(head, element("td", value));
    return row;
  });
  $("key-table").tBodies[0].replaceChildren(...rows);
}

handle("key-form", "key-status", async () => {
  made = null;
  showResult("key-result", false);
  forget($("key-teacher"));
  forget($("key-students"));
  const request = { bits: $("key-bits").value.trim(), e: $("key-e").value.trim(), lambda: $("key-lambda").checked };
  const k = await ask("makeKey", request);
  if (k.refused) {
    // Refused again in another language: a refused request makes no key.
    const refusal = { text: k.refused, french };
    return say("key-status", async () => {
      if (refusal.french !== french) Object.assign(refusal, { text: (await ask("makeKey", request)).refused, french });
      return refusal.text;
    }, true);
  }
  made = k;
  showKey(k);
  download($("key-teacher"), new Blob([k.teacher]), "etape3.conf");
  download($("key-students"), new Blob([k.students]), "eleves.conf");
  showResult("key-result", true);
  say("key-status", () => tr("A new key is made."));
});
refreshers.push(() => made && showKey(made));
copyButton("key-copy", () => made.teacher);

$("key-use").addEventListener("click", () => {
  if (!made) return;
  for (const [id, value] of [["encrypt-n", made.n], ["encrypt-e", made.e], ["decrypt-n", made.n],
                             ["decrypt-d", made.d], ["check-n", made.n], ["check-d", made.d],
                             ["check-e", made.e], ["lesson-n", made.n], ["lesson-d", made.d],
                             ["lesson-e", made.e]])
    $(id).value = value;
  say("key-status", () => tr("The key is in the fields of the other sections."));
});

// Check a copy.
const checkRecords = new FileChoice("check-records", "check-records-name");
const checkSettings = new FileChoice("check-settings", "check-settings-name");
const checkCopy = new FileChoice("check-copy", "check-copy-name");
let checked = null;  // the request of the report shown

$("check-example").addEventListener("click", async () => {
  await useExample(checkRecords, checkSettings, ["check-n", "check-d"]);
});
dropOn("check-form", (file) =>
  (isSettings(file) ? checkSettings : /\.bin$/i.test(file.name) ? checkRecords : checkCopy).take(file));

function showReport(done) {
  $("check-report").textContent = done.report;
  $("check-verdict").textContent = done.correct ? "✓ " + tr("right") : "✗ " + tr("differs");
  $("check-result").classList.toggle("right", done.correct);
  $("check-result").classList.toggle("wrong", !done.correct);
  say("check-status", () =>
    done.correct ? tr("The copy is right.") : tr("The copy differs: the report below says where and why."));
}

handle("check-form", "check-status", async () => {
  checked = null;
  showResult("check-result", false);
  $("check-report").textContent = "";
  if (!checkRecords.file) return say("check-status", () => tr("Choose a file of records first."), true);
  if (!checkCopy.file) return say("check-status", () => tr("Choose the student's output first."), true);
  const { key, refused } = await keyOf("decryption_key", ["check-n", "check-d", "check-e"], checkSettings);
  if (refused) return say("check-status", refused, true);
  const request = {
    records: checkRecords.file, n: key.n, d: key.d, e: key.e || "",
    copy: checkCopy.file, name: checkCopy.file.name,
  };
  say("check-status", () => tr("Checking..."));
  const done = await ask("checkCopy", request);
  checked = request;
  showReport(done);
  showResult("check-result", true);
});
refreshers.push(async () => {
  if (checked) showReport(await ask("checkCopy", checked));
});

// The language and the size of type.
$("language").addEventListener("click", () => {
  french = !french;
  save("etape3-language", french ? "fr" : "en");
  showWords();
});

function useProjector(on) {
  document.documentElement.classList.toggle("projector", on);
  $("projector").setAttribute("aria-pressed", on ? "true" : "false");
}
$("projector").addEventListener("click", () => {
  const on = $("projector").getAttribute("aria-pressed") !== "true";
  useProjector(on);
  save("etape3-projector", on ? "on" : "off");
});

// An exercise handed out by a link: #n=...&d=...&record=10 for a record of
// the file the student decrypts, #n=...&d=...&c=... for one ciphertext.
function followLink() {
  const given = new URLSearchParams(location.hash.slice(1));
  const number = (name) => (/^-?\d{1,19}$/.test(given.get(name) || "") ? given.get(name) : null);
  const n = number("n"), d = number("d");
  if (n === null || d === null) return;
  for (const id of ["decrypt-n", "check-n", "lesson-n"]) $(id).value = n;
  for (const id of ["decrypt-d", "check-d", "lesson-d"]) $(id).value = d;
  if (number("record") !== null) wantedRecord = Math.max(1, Number(number("record")));
  if (number("c") !== null) {
    $("lesson-c").value = number("c");
    $("lesson-form").requestSubmit();
    $("lesson").scrollIntoView();
  }
}
window.addEventListener("hashchange", followLink);

french = prefersFrench();
useProjector(saved("etape3-projector") === "on");
showWords();
for (const id of ["decrypt-result", "lesson-result", "encrypt-result", "key-result", "check-result"])
  showResult(id, false);
followLink();
document.getElementById("starting").remove();
document.body.classList.add("ready");

// Once opened, the page works without the network: its files are kept
// by the browser, and nothing else is asked for.
if ("serviceWorker" in navigator) navigator.serviceWorker.register("offline.js").catch(() => {});
