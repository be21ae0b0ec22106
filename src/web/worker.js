// The page's long work, away from what the reader clicks and reads:
// decrypting a file part by part with its progress, explaining a record,
// encrypting, making a key and checking a copy.
import { Programs, Cancelled, Unreadable, bytesOfChosen } from "./module.js";

const programs = await Programs.load();

// The file is read a block at a time and decrypted a part at a time, in
// whole records: a block is large enough that its read costs little beside
// its records, a part small enough that the progress moves. Each part's
// trace goes straight from the module's memory into a piece of the file
// to download, the one copy that it takes.
const blockSize = 2048 * 1024;
const partSize = 256 * 1024;
const recordSize = 8;

// The last decryption, kept for its warnings in another language.
let lastRun = 0;

// The requests that the page has cancelled, by their numbers.
const cancelled = new Set();

// The trace as a file, the characters, and the warnings.
async function decrypt({ file, name, n, d }, report, id) {
  const m = programs.module;
  if (lastRun !== 0) m._decryption_free(lastRun);
  lastRun = 0;
  const run = programs.call("decryption_start", n, d);
  if (run === 0) throw new Error("no usable key");
  const trace = [];
  const text = [];
  try {
    for (let block = 0; block === 0 || block < file.size; block += blockSize) {
      const bytes = await bytesOfChosen(file.slice(block, Math.min(file.size, block + blockSize)), name);
      if (cancelled.has(id)) throw new Cancelled();
      for (let at = 0; at === 0 || at < bytes.length; at += partSize) {
        const last = block + at + partSize >= file.size;
        programs.call("decryption_feed", run, bytes.subarray(at, at + partSize), last ? 1 : 0);
        const traced = m._decryption_trace(run);
        const traceBytes = m.HEAPU8.subarray(traced, traced + m._decryption_trace_size(run));
        trace.push(new Blob([traceBytes]));
        text.push(programs.bytes(m._decryption_text(run), m._decryption_text_size(run)));
        m._decryption_taken(run);
        report({ progress: Math.min(file.size, block + at + partSize), total: file.size });
      }
    }
    programs.call("decryption_end", run, name);
    const end = programs.replyJson();
    lastRun = run;
    return {
      records: end.records,
      warnings: end.warnings,
      trace: new Blob(trace, { type: "application/octet-stream" }),
      text: new Blob(text, { type: "application/octet-stream" }),
    };
  } finally {
    if (lastRun !== run) m._decryption_free(run);
  }
}

// The last decryption's warnings, in the language of the request.
function warnings({ name }) {
  if (lastRun === 0) return [];
  programs.call("decryption_end", lastRun, name);
  return programs.replyJson().warnings;
}

// The records before it that may hold the start of a letter it ends.
const letterBytesBefore = 3;

async function explain({ file, n, d, number }) {
  const first = Math.max(1, number - letterBytesBefore);
  const records = await bytesOfChosen(file.slice((first - 1) * recordSize, number * recordSize), file.name);
  programs.call("explain_record", n, d, first, records);
  return programs.replyJson();
}

function encrypt({ n, e, text }) {
  programs.call("encrypt", n, e, text);
  return { records: new Blob([programs.replyBytes()], { type: "application/octet-stream" }) };
}

function makeKey({ bits, e, lambda }) {
  const status = programs.call("make_key", bits, e, lambda ? 1 : 0);
  if (status !== 0) return { refused: programs.reply() };
  return programs.replyJson();
}

async function checkCopy({ records, n, d, e, copy, name }) {
  const input = await bytesOfChosen(records, records.name);
  programs.call("check_copy_of", n, d, e, input, await bytesOfChosen(copy, name), name);
  return programs.replyJson();
}

const work = { decrypt, warnings, explain, encrypt, makeKey, checkCopy };

// One request at a time, in order: {id, what, french, ...}; answered with
// {id, done}, {id, cancelled}, {id, unreadable: the file's name} or
// {id, failed}, and {id, progress, total} on the way. {cancel: id} stops
// a request at its next block.
let queue = Promise.resolve();
self.onmessage = (event) => {
  if (event.data.cancel !== undefined) return cancelled.add(event.data.cancel);
  const { id, what, french, ...request } = event.data;
  queue = queue.then(async () => {
    try {
      if (cancelled.has(id)) throw new Cancelled();
      programs.useLanguage(french);
      const done = await work[what](request, (step) => self.postMessage({ id, ...step }), id);
      self.postMessage({ id, done });
    } catch (error) {
      if (error instanceof Cancelled) self.postMessage({ id, cancelled: true });
      else if (error instanceof Unreadable) self.postMessage({ id, unreadable: error.file });
      else self.postMessage({ id, failed: String(error) });
    } finally {
      cancelled.delete(id);
    }
  });
};
self.postMessage({ ready: true });
