// Writes the page's typed contract from the core's command table, so the page's types and what
// the core checks and answers cannot drift apart:
//   node web/make_contract.mjs [--bin PROGRAM] [--json FILE] [--check] [--out DIR]
// reads `quelvo --list-commands --json` (from PROGRAM, else QUELVO_BIN, else the built
// quelvo_contract, which prints the same from the core alone; or a saved print with --json) and
// writes one contract.gen.ts per interface folder (under DIR instead of web/ with --out): the
// commands of the core's subsystems that folder serves, as entries of the bridge's `Commands`
// interface (web/store/commands.ts), and the records only they carry. A record the commands of several
// folders carry, or one the bottom floor names itself, is written once in store/contract.gen.ts.
// With --check nothing is written: it names each file that differs and exits with status 1.
// The files are checked in, so building the interface needs no C++ program.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import process from 'node:process';
import { fileURLToPath } from 'node:url';

const webDir = dirname(fileURLToPath(import.meta.url));
const GENERATED = 'contract.gen.ts';

// The interface folder that serves each subsystem of the core.
const FOLDER_OF_GROUP = {
  store: 'store',
  db: 'thiscomputer',
  platform: 'thiscomputer',
  boot: 'identity',
  identity: 'identity',
  activity: 'identity',
  practice: 'practice',
  holidays: 'practice',
  appointments: 'appointments',
  reports: 'appointments',
  cash: 'appointments',
  waitlist: 'appointments',
  exceptions: 'appointments',
  series: 'appointments',
};

// Records the bottom floor (the bridge, the toolkit) names itself: who is signed in, the
// practice's server.
const BOTTOM_FLOOR_RECORDS = ['CurrentUser', 'Role', 'DbServer'];

// What the generated text may name from the bridge besides the records.
const BRIDGE_TYPES = { Timestamp: './timestamp', StoreValue: './values', DocumentData: './values' };

function folderOf(command) {
  const folder = FOLDER_OF_GROUP[command.group];
  if (!folder) throw new Error(`${command.name}: el subsistema «${command.group}» no tiene carpeta`);
  return folder;
}

// The names a shape refers to, directly.
function refsOf(type, out = new Set()) {
  switch (type.kind) {
    case 'ref':
      out.add(type.name);
      break;
    case 'list':
    case 'map':
      refsOf(type.item, out);
      break;
    case 'union':
      type.of.forEach((alternative) => refsOf(alternative, out));
      break;
    case 'record':
      (type.extends ?? []).forEach((base) => out.add(base));
      type.fields.forEach((field) => refsOf(field.type, out));
      if (type.rest) refsOf(type.rest, out);
      break;
  }
  return out;
}

// Which folder's file declares each named record: the one folder whose commands carry it, or
// the bridge's when several do, when the bottom floor names it, or when a record of the bridge's
// refers to it.
function placeRecords(contract) {
  const definitions = new Map(contract.types.map((definition) => [definition.name, definition]));
  const users = new Map(contract.types.map((definition) => [definition.name, new Set()]));
  const reach = (name, folder) => {
    if (users.get(name).has(folder)) return;
    users.get(name).add(folder);
    refsOf(definitions.get(name).type).forEach((inner) => reach(inner, folder));
  };
  for (const command of contract.commands) {
    const names = refsOf(command.result);
    command.args.forEach((arg) => refsOf(arg.type, names));
    names.forEach((name) => reach(name, folderOf(command)));
  }
  const place = new Map();
  const toBridge = (name) => {
    if (place.get(name) === 'store') return;
    place.set(name, 'store');
    refsOf(definitions.get(name).type).forEach(toBridge);
  };
  for (const [name, folders] of users) {
    if (folders.size === 1) place.set(name, [...folders][0]);
  }
  for (const [name, folders] of users) {
    if (folders.size !== 1 || BOTTOM_FLOOR_RECORDS.includes(name)) toBridge(name);
  }
  return place;
}

// --- TypeScript text ---

const quote = (text) => `'${text.replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;
const indent = (depth) => '  '.repeat(depth);

function docLines(doc, depth) {
  if (!doc) return [];
  const width = 100 - depth * 2 - 3;
  const lines = [];
  let line = '';
  for (const word of doc.split(/\s+/)) {
    if (line && line.length + word.length + 1 > width) {
      lines.push(line);
      line = word;
    } else {
      line = line ? `${line} ${word}` : word;
    }
  }
  lines.push(line);
  if (lines.length === 1 && lines[0].length + depth * 2 + 7 <= 100) {
    return [`${indent(depth)}/** ${lines[0]} */`];
  }
  return [`${indent(depth)}/**`, ...lines.map((text) => `${indent(depth)} * ${text}`), `${indent(depth)} */`];
}

function restText(rest) {
  if (rest.kind !== 'value') throw new Error('solo se admiten campos de más de cualquier valor');
  return '[field: string]: unknown;';
}

// The field lines of a record, at `depth`.
function fieldLines(fields, depth, used, asArguments = false) {
  const lines = [];
  for (const field of fields) {
    lines.push(...docLines(field.doc, depth));
    const optional = asArguments ? !field.required : field.optional;
    let text = typeText(field.type, depth, used);
    // An argument left out may also be sent as null.
    if (asArguments && optional && !/(^|\| )null( \||$)/.test(text)) text = `${text} | null`;
    lines.push(`${indent(depth)}${field.name}${optional ? '?' : ''}: ${text};`);
  }
  return lines;
}

function objectText(lines, depth) {
  if (lines.length === 0) return '{}';
  const flat = lines.map((line) => line.trim());
  const oneLine = `{ ${flat.join(' ')} }`;
  if (!flat.some((line) => line.startsWith('/*')) && oneLine.length + depth * 2 <= 90) {
    return oneLine.replace(/;( |$)/g, (_, after) => (after ? '; ' : '')).replace(/; }$/, ' }');
  }
  return `{\n${lines.join('\n')}\n${indent(depth)}}`;
}

function typeText(type, depth, used) {
  switch (type.kind) {
    case 'ref':
      used.add(type.name);
      return type.name;
    case 'text':
      return 'string';
    case 'number':
    case 'integer':
      return 'number';
    case 'boolean':
      return 'boolean';
    case 'null':
      return 'null';
    case 'timestamp':
      used.add('Timestamp');
      return 'Timestamp';
    case 'value':
      used.add('StoreValue');
      return 'StoreValue';
    case 'literal':
      return quote(type.value);
    case 'list': {
      const item = typeText(type.item, depth, used);
      return /[|&]/.test(item) && !item.startsWith('{') ? `(${item})[]` : `${item}[]`;
    }
    case 'map':
      return `Record<string, ${typeText(type.item, depth, used)}>`;
    case 'union':
      return type.of.map((alternative) => typeText(alternative, depth, used)).join(' | ');
    case 'record': {
      const lines = fieldLines(type.fields, depth + 1, used);
      const parts = [...(type.extends ?? [])];
      parts.forEach((base) => used.add(base));
      if (type.rest) {
        used.add('DocumentData');
        parts.unshift('DocumentData');
      }
      if (parts.length === 0) return objectText(lines, depth);
      if (lines.length === 0) return parts.join(' & ');
      return `${parts.join(' & ')} & ${objectText(lines, depth)}`;
    }
  }
  throw new Error(`tipo desconocido: ${type.kind}`);
}

function definitionText({ name, doc, type }, used) {
  const head = docLines(doc, 0);
  if (type.kind !== 'record') {
    const text = typeText(type, 0, used);
    const line = `export type ${name} = ${text};`;
    if (line.length <= 100 || type.kind !== 'union') return [...head, line];
    const alternatives = type.of.map((alternative) => `  | ${typeText(alternative, 1, used)}`);
    return [...head, `export type ${name} =`, ...alternatives.slice(0, -1), `${alternatives.at(-1)};`];
  }
  const bases = type.extends ?? [];
  bases.forEach((base) => used.add(base));
  const lines = fieldLines(type.fields, 1, used);
  if (type.rest) lines.push(`  ${restText(type.rest)}`);
  const extendsText = bases.length ? ` extends ${bases.join(', ')}` : '';
  return [...head, `export interface ${name}${extendsText} {`, ...lines, '}'];
}

// Inside the augmentation `NoArgs` is the bridge's own name; it needs no import.
function commandText(command, used) {
  const args = command.args.length
    ? objectText(fieldLines(command.args, 4, used, true), 3)
    : 'NoArgs';
  const lines = [
    `    ${quoteKey(command.name)}: {`,
    `      access: ${quote(command.access)};`,
    `      args: ${args};`,
    `      result: ${typeText(command.result, 3, used)};`,
    '    };',
  ];
  return lines;
}

const quoteKey = (name) => (/^[A-Za-z_$][\w$]*$/.test(name) ? name : quote(name));

function fileText(folder, commands, definitions, place) {
  const used = new Set();
  const blocks = [];
  if (commands.length) {
    const commandsModule = folder === 'store' ? './commands' : '../store/commands';
    const block = [`declare module '${commandsModule}' {`, '  interface Commands {'];
    commands.forEach((command) => block.push(...commandText(command, used)));
    blocks.push([...block, '  }', '}']);
  }
  for (const definition of definitions) blocks.push(definitionText(definition, used));

  const imports = new Map(); // module -> names
  const want = (module, name) => imports.set(module, [...(imports.get(module) ?? []), name]);
  for (const name of [...used].sort()) {
    if (definitions.some((definition) => definition.name === name)) continue;
    if (folder === 'store') {
      if (BRIDGE_TYPES[name]) want(BRIDGE_TYPES[name], name);
      else if (place.get(name) !== 'store') throw new Error(`${name} no está en el puente`);
    } else if (BRIDGE_TYPES[name] || place.get(name) === 'store') {
      want('../store', name);
    } else {
      throw new Error(`${folder} usa ${name}, que es de ${place.get(name)}`);
    }
  }
  const head = [
    '// Written by web/make_contract.mjs from `quelvo --list-commands --json`: do not edit. Change the',
    "// core's command table (src/core/app/*_commands.cc) and run `node web/make_contract.mjs`.",
    folder === 'store'
      ? '// The bridge\'s commands and the records that several folders carry.'
      : `// The commands ${folder}/ serves and the records only they carry.`,
  ];
  const importLines = [...imports.keys()]
    .sort()
    .map((module) => `import type { ${imports.get(module).join(', ')} } from '${module}';`);
  return `${[[...head, ...importLines], ...blocks].map((block) => block.join('\n')).join('\n\n')}\n`;
}

// Every generated file: its path under web/ and its text.
function contractFiles(contract) {
  const place = placeRecords(contract);
  const folders = new Set(['store', ...Object.values(FOLDER_OF_GROUP)]);
  const files = new Map();
  for (const folder of [...folders].sort()) {
    const commands = contract.commands
      .filter((command) => folderOf(command) === folder)
      .sort((a, b) => (a.name < b.name ? -1 : 1));
    const definitions = contract.types.filter((definition) => place.get(definition.name) === folder);
    files.set(join(folder, GENERATED), fileText(folder, commands, definitions, place));
  }
  return files;
}

// The generated files that are there now, under web/.
function presentFiles(outDir) {
  const found = [];
  if (!existsSync(outDir)) return found;
  for (const entry of readdirSync(outDir)) {
    if (entry === 'node_modules' || entry === 'dist') continue;
    const path = join(outDir, entry, GENERATED);
    if (statSync(join(outDir, entry)).isDirectory() && existsSync(path)) found.push(relative(outDir, path));
  }
  return found;
}

function readContract(options) {
  if (options.json) return JSON.parse(readFileSync(options.json, 'utf8'));
  const bin = options.bin ?? process.env.QUELVO_BIN ?? resolve(webDir, '../build/src/host/quelvo_contract');
  if (!existsSync(bin)) {
    throw new Error(`no está el programa ${bin}: compilalo (bash scripts/build.sh) o pasá --bin`);
  }
  return JSON.parse(execFileSync(bin, ['--list-commands', '--json'], { encoding: 'utf8' }));
}

function main(argv) {
  const options = { check: false, out: webDir };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--check') options.check = true;
    else if (argv[i] === '--bin') options.bin = argv[++i];
    else if (argv[i] === '--json') options.json = argv[++i];
    else if (argv[i] === '--out') options.out = resolve(argv[++i]);
    else throw new Error(`opción desconocida: ${argv[i]}`);
  }
  const files = contractFiles(readContract(options));
  const stale = presentFiles(options.out).filter((path) => !files.has(path));
  if (options.check) {
    const differ = [...files].filter(([path, text]) => {
      const full = join(options.out, path);
      return !existsSync(full) || readFileSync(full, 'utf8') !== text;
    });
    const problems = [...differ.map(([path]) => `web/${path} no es lo que da la tabla del núcleo`),
      ...stale.map((path) => `web/${path} ya no corresponde a ningún comando`)];
    if (problems.length) {
      console.error([...problems, 'Corré `node web/make_contract.mjs` y sumá los cambios.'].join('\n'));
      return 1;
    }
    return 0;
  }
  for (const [path, text] of files) {
    mkdirSync(dirname(join(options.out, path)), { recursive: true });
    writeFileSync(join(options.out, path), text);
  }
  if (stale.length) console.error(`Sobran (borralos): ${stale.join(', ')}`);
  return 0;
}

try {
  process.exitCode = main(process.argv.slice(2));
} catch (problem) {
  console.error(problem instanceof Error ? problem.message : String(problem));
  process.exitCode = 1;
}
