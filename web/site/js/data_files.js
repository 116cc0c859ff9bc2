// The programs' data files: stored gzipped in the site and unpacked in the page, with the plain
// files as the fallback where the browser cannot unpack (no DecompressionStream). Each is fetched
// once, in the background, and reports its progress as it arrives.
export const canUnpack = () => typeof DecompressionStream === 'function';

const isGzip = (bytes) => bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;

async function readWithProgress(response, onProgress) {
  const total = Number(response.headers.get('Content-Length')) || 0;
  if (!response.body) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const chunks = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    received += value.length;
    onProgress(received, total);
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

async function unpack(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Where the site keeps data file `name` in the form this browser fetches it.
export const dataFileUrl = (name) => (canUnpack() ? `data/${name}.gz` : `data/${name}`);

// The bytes of data file `name`; onProgress(received, total) as the stored file arrives (total 0
// when the server does not say).
export async function fetchDataFile(name, onProgress = () => {}) {
  const packed = canUnpack();
  const url = dataFileUrl(name);
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`.trim());
  const bytes = await readWithProgress(response, onProgress);
  // A server that sends the file with Content-Encoding: gzip has the browser unpack it already.
  return packed && isGzip(bytes) ? unpack(bytes) : bytes;
}
