// node shrink_glue.js EMSCRIPTEN_ROOT voldram.js
// Shortens the local names of emscripten's script for the game (its
// arguments and variables inside functions; never a name the page or the
// game's EM_JS code can see), with the parser and the name mangler that
// emscripten itself ships and uses: on a slow link each kilobyte is about
// 5 ms more before the first frame. The first line, the compile hint of
// compile_hint.js, stays first.
// Where emscripten's copy lacks them the script is left as it is.
'use strict';

const fs = require('fs');
const path = require('path');

const [root, file] = process.argv.slice(2);
let acorn;
let terser;
try {
  acorn = require('acorn');
  terser = require(path.join(root, 'third_party', 'terser'));
} catch (e) {
  console.warn(`shrink_glue: ${file} left as it is (${e.message})`);
  process.exit(0);
}

const source = fs.readFileSync(file, 'utf8');
// Comments do not survive the printing: the hint is carried over as it came.
const hint = source.startsWith('//#') ? source.slice(0, source.indexOf('\n') + 1) : '';
const tree = terser.AST_Node.from_mozilla_ast(acorn.parse(source, { ecmaVersion: 2021 }));
tree.figure_out_scope();
tree.compute_char_frequency({});
tree.mangle_names({ toplevel: false });
const shrunk = hint + tree.print_to_string({ beautify: false }) + '\n';
// What the browser gets must still be a script.
acorn.parse(shrunk, { ecmaVersion: 2021 });
fs.writeFileSync(file + '.new', shrunk);
fs.renameSync(file + '.new', file);
