// Excalidraw itself as a peer of the whiteboard: restores our scene file, draws its SVG of that
// scene (rasterised by resvg) and compares it with our PNG under pixelmatch, and writes its
// restored scene into board documents in both older layouts (yjs). Our own SVG, rasterised the
// same way at 2 pixels a unit, is compared with our PNG too.
//
// Input (the file named as the one argument): {"scene": text of our .excalidraw file,
// "svg": our SVG, "png": Base64 of our PNG of the same scene}. Output: {"restored": [{id,
// version, points}], "size": [w, h], "ourSize": [w, h], "diff": mismatched pixels, "ourSvgSize":
// [w, h], "ourSvgDiff": mismatched pixels, "documents": {"value": Base64 update, "roots": Base64
// update}}.
//
// The package ships for bundlers (extension-less imports, CSS and JSON modules): it is bundled
// once with esbuild into the temporary folder, then loaded under jsdom with a 2D context that
// only measures text (the compared scenes hold none).

'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');

const modules = process.env.NODE_PATH.split(path.delimiter)[0];

function bundle() {
  const version = require(path.join(modules, '@excalidraw/excalidraw/package.json')).version;
  const out = path.join(os.tmpdir(), `brivo-excalidraw-${version}-${process.getuid()}.mjs`);
  if (!fs.existsSync(out)) {
    const entry = path.join(os.tmpdir(), `brivo-excalidraw-entry-${process.pid}.mjs`);
    fs.writeFileSync(entry, "export * from '@excalidraw/excalidraw';\n");
    const temp = `${out}.${process.pid}`;
    require(path.join(modules, 'esbuild')).buildSync({
      entryPoints: [entry],
      bundle: true,
      platform: 'node',
      format: 'esm',
      outfile: temp,
      nodePaths: [modules],
      loader: { '.css': 'empty', '.woff2': 'empty' },
      logLevel: 'error',
    });
    fs.renameSync(temp, out);
    fs.unlinkSync(entry);
  }
  return out;
}

function installDom() {
  const { JSDOM } = require(path.join(modules, 'jsdom'));
  const dom = new JSDOM('<!doctype html><html><body></body></html>', {
    pretendToBeVisual: true,
    url: 'http://localhost/',
  });
  const w = dom.window;
  for (const k of Object.getOwnPropertyNames(w)) {
    if (!(k in globalThis)) {
      try {
        globalThis[k] = w[k];
      } catch (_) {}
    }
  }
  globalThis.window = w;
  globalThis.document = w.document;
  Object.defineProperty(globalThis, 'navigator', { value: w.navigator, configurable: true });
  w.matchMedia = globalThis.matchMedia = () => ({
    matches: false,
    addListener() {},
    removeListener() {},
    addEventListener() {},
    removeEventListener() {},
  });
  globalThis.FontFace = class {
    constructor(family) {
      this.family = family;
    }
    load() {
      return Promise.resolve(this);
    }
  };
  w.document.fonts = {
    add() {},
    load: () => Promise.resolve([]),
    check: () => true,
    ready: Promise.resolve(),
    forEach() {},
    [Symbol.iterator]: function* () {},
  };
  w.HTMLCanvasElement.prototype.getContext = function () {
    const base = {
      filter: 'none',
      font: '10px sans-serif',
      canvas: this,
      measureText: (t) => ({
        width: String(t).length * 8,
        actualBoundingBoxAscent: 8,
        actualBoundingBoxDescent: 2,
        fontBoundingBoxAscent: 8,
        fontBoundingBoxDescent: 2,
      }),
      getImageData: () => ({ data: new Uint8ClampedArray(4) }),
      createPattern: () => null,
      createLinearGradient: () => ({ addColorStop() {} }),
    };
    return new Proxy(base, {
      get: (o, k) => (k in o ? o[k] : () => {}),
      set: (o, k, v) => {
        o[k] = v;
        return true;
      },
    });
  };
}

function documents(elements, files, appState) {
  const Y = require(path.join(modules, 'yjs'));
  const value = new Y.Doc();
  value.getMap('scene').set('data', { elements, files, appState });
  const roots = new Y.Doc();
  roots.transact(() => {
    roots.getArray('elements').insert(0, elements);
    const f = roots.getMap('files');
    for (const [id, entry] of Object.entries(files)) f.set(id, entry);
    roots.getMap('appState').set('state', appState);
  });
  const b64 = (doc) => Buffer.from(Y.encodeStateAsUpdate(doc)).toString('base64');
  return { value: b64(value), roots: b64(roots) };
}

async function main() {
  const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  installDom();
  const ex = await import(pathToFileURL(bundle()).href);
  const scene = JSON.parse(input.scene);
  const restored = ex.restore(scene, null, null);
  const out = {
    restored: restored.elements.map((e) => ({ id: e.id, version: e.version, points: e.points ?? null })),
  };
  const background = scene.appState?.viewBackgroundColor ?? '#ffffff';
  const svg = await ex.exportToSvg({
    elements: restored.elements,
    appState: { exportBackground: true, viewBackgroundColor: background, exportScale: 2 },
    files: restored.files ?? null,
    skipInliningFonts: true,
  });
  const { Resvg } = require(path.join(modules, '@resvg/resvg-js'));
  const { PNG } = require(path.join(modules, 'pngjs'));
  const pixelmatch = (await import(pathToFileURL(path.join(modules, 'pixelmatch/index.js')).href)).default;
  const theirs = PNG.sync.read(new Resvg(svg.outerHTML, { background }).render().asPng());
  const ours = PNG.sync.read(Buffer.from(input.png, 'base64'));
  out.size = [theirs.width, theirs.height];
  out.ourSize = [ours.width, ours.height];
  const compare = (a) =>
    a.width === ours.width && a.height === ours.height
      ? pixelmatch(ours.data, a.data, null, ours.width, ours.height, { threshold: 0.1 })
      : undefined;
  out.diff = compare(theirs);
  const ourSvg = PNG.sync.read(
    new Resvg(input.svg, { background, fitTo: { mode: 'zoom', value: 2 } }).render().asPng(),
  );
  out.ourSvgSize = [ourSvg.width, ourSvg.height];
  out.ourSvgDiff = compare(ourSvg);
  out.documents = documents(
    JSON.parse(ex.serializeAsJSON(restored.elements, {}, restored.files ?? {}, 'local')).elements,
    restored.files ?? {},
    { viewBackgroundColor: background },
  );
  process.stdout.write(JSON.stringify(out));
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e));
  process.exit(1);
});
