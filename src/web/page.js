// The page: its words in the reader's language, its forms, and what the
// worker sends back, shown. The work itself is the programs', in the
// worker and in the module.
import { Programs, bytesOf, fill } from "./module.js";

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
    decryptTitle: tr("Decrypt"),
    encryptTitle: tr("Encrypt"),
    keyTitle: tr("Make a key"),
    checkTitle: tr("Check a copy"),
    decryptHow: tr(
      "Choose a file of records, such as Etape4.bin, or drop it here, with its key: n and d, " +
        "or the settings file that holds them."),
    recordsFile: tr("File of records (Etape4.bin)"),
    useExample: tr("Use the example"),
    modulus: tr("Modulus n"),
    privateExponent: tr("Private exponent d"),
    publicExponent: tr("Public exponent e"),
    publicExponentOptional: tr("Public exponent e (optional)"),
    settingsFile: tr("or a settings file (etape3.conf)"),
    decryptButton: tr("Decrypt"),
    progress: tr("Progress"),
    textHeading: tr("The text"),
    downloadText: tr("Download the text"),
    downloadTrace: tr("Download the trace"),
    traceHeading: tr("The trace"),
    explanationHeading: tr("One record explained"),
    recordNav: tr("Records"),
    previousRecord: tr("Previous record"),
    nextRecord: tr("Next record"),
    recordNumber: tr("Record"),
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
    useKey: tr("Use this key on this page"),
    checkHow: tr(
      "Choose the file of records, its key, and what a student's program wrote for it: the " +
        "page finds the first difference and names the mistake."),
    copyFile: tr("The student's output"),
    checkButton: tr("Check"),
    footer: tr(
      "etape3 in the browser: the same computation as the programs etape3, chiffre, cle and " +
        "corrige, and the same messages."),
  };
}

const $ = (id) => document.getElementById(id);
let french = false;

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
  for (const refresh of refreshers) refresh();
}

// What shows a result again in the new language.
const refreshers = [];

function prefersFrench() {
  const saved = (() => {
    try {
      return localStorage.getItem("etape3-language");
    } catch {
      return null;
    }
  })();
  if (saved) return saved === "fr";
  for (const language of navigator.languages || [navigator.language]) {
    if (/^fr\b/i.test(language)) return true;
    if (/^en\b/i.test(language)) return false;
  }
  return false;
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
  const { id, done, failed, progress, total } = event.data;
  const request = waiting.get(id);
  if (!request) return;
  if (progress !== undefined) return request.onProgress?.(progress, total);
  waiting.delete(id);
  if (failed !== undefined) request.reject(new Error(failed));
  else request.resolve(done);
});

async function ask(what, request, onProgress) {
  await workerReady;
  const id = nextRequest++;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject, onProgress });
    worker.postMessage({ id, what, french, ...request });
  });
}

// The files a form has: chosen with its input, dropped on it, or the example.
class FileChoice {
  constructor(input, shown) {
    this.input = $(input);
    this.shown = $(shown);
    this.file = null;
    this.input.addEventListener("change", () => this.take(this.input.files[0] || null));
  }

  take(file) {
    // The input shows no file that it did not choose itself.
    if (file !== this.input.files[0]) this.input.value = "";
    this.file = file;
    this.shown.textContent = file ? file.name : "";
  }
}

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

function setStatus(id, text, failed = false) {
  const status = $(id);
  status.textContent = text;
  status.classList.toggle("error", failed);
}

function download(link, blob, name) {
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.hidden = false;
}

// The key a program takes, from its form's fields and settings file:
// {n, d or e}, or the program's message that refuses it.
async function keyOf(check, fields, settings) {
  const file = await bytesOf(settings.file);
  const status = programs.call(check, ...fields.map((id) => $(id).value.trim()), file,
                               settings.file ? settings.file.name : "");
  return status === 0 ? { key: programs.replyJson() } : { refused: programs.reply() };
}

// Decrypt.
const decryptRecords = new FileChoice("decrypt-file", "decrypt-file-name");
const decryptSettings = new FileChoice("decrypt-settings", "decrypt-settings-name");
const traceShownMax = 64 * 1024;
let decrypted = null;  // {file, n, d, records}

$("decrypt-example").addEventListener("click", async () => {
  decryptRecords.take(await example("Etape4.bin"));
  decryptSettings.take(await example("etape3.conf"));
});
dropOn("decrypt-form", (file) => (isSettings(file) ? decryptSettings : decryptRecords).take(file));

$("decrypt-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  if (!decryptRecords.file) return setStatus("decrypt-status", tr("Choose a file of records first."), true);
  const { key, refused } = await keyOf("decryption_key", ["decrypt-n", "decrypt-d"], decryptSettings);
  if (refused) return setStatus("decrypt-status", refused, true);
  const file = decryptRecords.file;
  const box = $("decrypt-progress-box");
  const bar = $("decrypt-progress");
  bar.value = 0;
  box.hidden = false;
  $("decrypt-go").disabled = true;
  setStatus("decrypt-status", tr("Decrypting..."));
  try {
    const done = await ask("decrypt", { file, name: file.name, n: key.n, d: key.d }, (at, total) => {
      bar.value = total ? at / total : 1;
    });
    decrypted = { file, n: key.n, d: key.d, records: done.records };
    await showDecrypted(done);
  } catch (error) {
    setStatus("decrypt-status", String(error), true);
  } finally {
    box.hidden = true;
    $("decrypt-go").disabled = false;
  }
});

function showOutcome(records, warnings) {
  setStatus("decrypt-status", fill(trPlural("{0} record decrypted.", "{0} records decrypted.", records), [records]));
  $("decrypt-warnings").replaceChildren(
    ...warnings.map((text) => {
      const p = document.createElement("p");
      p.textContent = fill(tr("{0}: warning: {1}"), ["etape3", text]);
      return p;
    }));
}

async function showDecrypted(done) {
  const records = done.records;
  showOutcome(records, done.warnings);
  const decoder = new TextDecoder();
  $("decrypt-text").textContent = decoder.decode(await done.text.arrayBuffer());
  const shown = decoder.decode(await done.trace.slice(0, traceShownMax).arrayBuffer());
  $("decrypt-trace").textContent = shown;
  $("decrypt-trace-note").textContent =
    done.trace.size > traceShownMax
      ? fill(tr("The beginning of the trace; all of it, {0} bytes, is in the file to download."), [done.trace.size])
      : "";
  download($("decrypt-text-download"), done.text, tr("text.txt"));
  download($("decrypt-trace-download"), done.trace, tr("trace.txt"));
  $("decrypt-result").hidden = false;
  $("explain-number").max = Math.max(1, records);
  $("explain-number").value = 1;
  await explain();
}

async function explain() {
  const box = $("explain-record");
  if (!decrypted || decrypted.records === 0) {
    box.hidden = true;
    $("explain-header").textContent = "";
    $("explain-count").textContent = "";
    for (const id of ["explain-previous", "explain-next", "explain-number"]) $(id).disabled = true;
    return;
  }
  box.hidden = false;
  const count = decrypted.records;
  const number = Math.min(count, Math.max(1, Math.trunc(Number($("explain-number").value)) || 1));
  $("explain-number").value = number;
  const r = await ask("explain", { file: decrypted.file, n: decrypted.n, d: decrypted.d, number });
  $("explain-header").textContent = r.header;
  $("explain-count").textContent = fill(tr("of {0}"), [count]);
  $("explain-title").textContent = r.title;
  $("explain-note").textContent = r.note;
  $("explain-step").textContent = r.step;
  $("explain-bit").textContent = r.bit;
  const rows = r.steps.map((s, i) => {
    const row = document.createElement("tr");
    const head = document.createElement("th");
    head.scope = "row";
    head.textContent = i + 1;
    row.append(head);
    for (const value of [s.bit, s.weight, s.d, s.nb, s.resultat]) {
      const cell = document.createElement("td");
      cell.textContent = value;
      row.append(cell);
    }
    return row;
  });
  $("explain-table").tBodies[0].replaceChildren(...rows);
  $("explain-plaintext").textContent = r.plaintext;
  $("explain-cost").textContent = r.cost;
  $("explain-previous").disabled = number <= 1;
  $("explain-next").disabled = number >= count;
  $("explain-number").disabled = false;
}

$("explain-previous").addEventListener("click", () => {
  $("explain-number").value = Number($("explain-number").value) - 1;
  explain();
});
$("explain-next").addEventListener("click", () => {
  $("explain-number").value = Number($("explain-number").value) + 1;
  explain();
});
$("explain-number").addEventListener("change", explain);
refreshers.push(async () => {
  if (!decrypted) return;
  showOutcome(decrypted.records, await ask("warnings", { name: decrypted.file.name }));
  await explain();
});

// Encrypt.
const encryptText = new FileChoice("encrypt-file", "encrypt-file-name");
const encryptSettings = new FileChoice("encrypt-settings", "encrypt-settings-name");
dropOn("encrypt-form", (file) => (isSettings(file) ? encryptSettings : encryptText).take(file));

$("encrypt-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  const { key, refused } = await keyOf("encryption_key", ["encrypt-n", "encrypt-e"], encryptSettings);
  if (refused) return setStatus("encrypt-status", refused, true);
  const text = encryptText.file
    ? await bytesOf(encryptText.file)
    : new TextEncoder().encode($("encrypt-text").value);
  const done = await ask("encrypt", { n: key.n, e: key.e, text });
  download($("encrypt-download"), done.records, "Etape4.bin");
  setStatus("encrypt-status",
            fill(trPlural("{0} record made, one for each byte of the text.",
                          "{0} records made, one for each byte of the text.", text.length), [text.length]));
});

// Make a key.
let made = null;
$("key-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  const k = await ask("makeKey", {
    bits: $("key-bits").value.trim(),
    e: $("key-e").value.trim(),
    lambda: $("key-lambda").checked,
  });
  if (k.refused) {
    $("key-result").hidden = true;
    return setStatus("key-status", k.refused, true);
  }
  made = k;
  const rows = [["p", k.p], ["q", k.q], ["n = p × q", k.n], ["φ(n) = (p − 1)(q − 1)", k.phi],
                [tr("λ(n) = lcm(p − 1, q − 1)"), k.lambda], ["e", k.e], ["d", k.d]].map(([name, value]) => {
    const row = document.createElement("tr");
    const head = document.createElement("th");
    head.scope = "row";
    head.textContent = name;
    const cell = document.createElement("td");
    cell.textContent = value;
    row.append(head, cell);
    return row;
  });
  $("key-table").tBodies[0].replaceChildren(...rows);
  download($("key-teacher"), new Blob([k.teacher]), "etape3.conf");
  download($("key-students"), new Blob([k.students]), "eleves.conf");
  $("key-result").hidden = false;
  setStatus("key-status", tr("A new key is made."));
});

$("key-use").addEventListener("click", () => {
  if (!made) return;
  for (const [id, value] of [["encrypt-n", made.n], ["encrypt-e", made.e], ["decrypt-n", made.n],
                             ["decrypt-d", made.d], ["check-n", made.n], ["check-d", made.d]])
    $(id).value = value;
  setStatus("key-status", tr("The key is in the fields of the other sections."));
});

// Check a copy.
const checkRecords = new FileChoice("check-records", "check-records-name");
const checkSettings = new FileChoice("check-settings", "check-settings-name");
const checkCopy = new FileChoice("check-copy", "check-copy-name");
$("check-example").addEventListener("click", async () => {
  checkRecords.take(await example("Etape4.bin"));
  checkSettings.take(await example("etape3.conf"));
});
dropOn("check-form", (file) =>
  (isSettings(file) ? checkSettings : /\.bin$/i.test(file.name) ? checkRecords : checkCopy).take(file));

$("check-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  if (!checkRecords.file) return setStatus("check-status", tr("Choose a file of records first."), true);
  if (!checkCopy.file) return setStatus("check-status", tr("Choose the student's output first."), true);
  const { key, refused } = await keyOf("decryption_key", ["check-n", "check-d"], checkSettings);
  if (refused) return setStatus("check-status", refused, true);
  const done = await ask("checkCopy", {
    records: checkRecords.file, n: key.n, d: key.d, e: key.e || "",
    copy: checkCopy.file, name: checkCopy.file.name,
  });
  const report = $("check-report");
  report.textContent = done.report;
  report.hidden = false;
  setStatus("check-status", done.correct ? tr("The copy is right.") : tr("The copy differs: the report below says where and why."));
});

$("language").addEventListener("click", () => {
  french = !french;
  try {
    localStorage.setItem("etape3-language", french ? "fr" : "en");
  } catch {
    // A page opened from a file may have no storage: the choice lasts as long as the page.
  }
  showWords();
});

french = prefersFrench();
showWords();
document.getElementById("starting").remove();
document.body.classList.add("ready");
