// The programs' module, for the page and for its worker: loads the
// WebAssembly, and calls its functions with texts, bytes and numbers.
import etape3Module from "./etape3.js";

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class Programs {
  static async load() {
    return new Programs(await etape3Module());
  }

  constructor(module) {
    this.module = module;
  }

  // Calls `name` with its arguments: a text goes as a C string, bytes as
  // a pointer and a length, a number as it is. Returns what it returns.
  call(name, ...args) {
    const m = this.module;
    const taken = [];
    const put = (bytes, terminated) => {
      const at = m._malloc(bytes.length + (terminated ? 1 : 0) || 1);
      m.HEAPU8.set(bytes, at);
      if (terminated) m.HEAPU8[at + bytes.length] = 0;
      taken.push(at);
      return at;
    };
    const passed = [];
    for (const arg of args) {
      if (typeof arg === "string") passed.push(put(encoder.encode(arg), true));
      else if (arg instanceof Uint8Array) passed.push(put(arg, false), arg.length);
      else passed.push(arg);
    }
    try {
      return m["_" + name](...passed);
    } finally {
      for (const at of taken) m._free(at);
    }
  }

  // Bytes from the module's memory, copied out.
  bytes(at, size) {
    return this.module.HEAPU8.slice(at, at + size);
  }

  replyBytes() {
    return this.bytes(this.module._reply_data(), this.module._reply_size());
  }

  reply() {
    return decoder.decode(this.replyBytes());
  }

  replyJson() {
    return JSON.parse(this.reply());
  }

  useLanguage(french) {
    this.call("use_language", french ? 1 : 0);
  }

  // The English text in the language in use, from the programs' catalogue.
  tr(english) {
    this.call("translate", english);
    return this.reply();
  }

  trPlural(singular, plural, count) {
    this.call("translate_plural", singular, plural, count);
    return this.reply();
  }
}

// The bytes of a file or a part of it; none for no file.
export async function bytesOf(blob) {
  return blob ? new Uint8Array(await blob.arrayBuffer()) : new Uint8Array();
}

// A request that the reader cancelled.
export class Cancelled extends Error {}

// A file that the browser could not read: changed or removed since it was
// chosen, or too large for it.
export class Unreadable extends Error {
  constructor(name) {
    super(name);
    this.file = name;
  }
}

// The bytes of a chosen file, or of a part of it, or the failure that
// names the file.
export async function bytesOfChosen(blob, name) {
  try {
    return await bytesOf(blob);
  } catch {
    throw new Unreadable(name);
  }
}

// A pattern's {0}, {1}, ... replaced by values, as the programs fill theirs.
export function fill(pattern, values) {
  return pattern.replace(/\{(\d+)\}/g, (whole, i) => (i < values.length ? String(values[i]) : whole));
}
