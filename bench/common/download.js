// The page side of the streamed download benchmark, shared by the real program's plan and the
// raw baseline's page: 50 MiB as 25 chunks of 2 MiB, each sent as base64 text (about 2.7 MiB),
// one at a time. `send.begin(total)` starts a download, `send.chunk(text)` delivers one chunk.
// Gives the decoded bytes per second over the 25 timed chunks, after 2 warm-up chunks.
async function tamvoDownloadBench(send) {
  const chunkBytes = 2 * 1024 * 1024;
  const chunkCount = 25;
  // Four distinct chunks of pseudo-random bytes, used in turn.
  let x = 2463534242;
  const texts = [];
  for (let k = 0; k < 4; k++) {
    const bytes = new Uint8Array(chunkBytes);
    for (let i = 0; i < chunkBytes; i++) {
      x ^= x << 13; x ^= x >>> 17; x ^= x << 5;
      bytes[i] = x & 255;
    }
    let binary = '';
    for (let i = 0; i < chunkBytes; i += 8192)
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    texts.push(btoa(binary));
  }
  await send.begin(chunkBytes * 2);
  for (let i = 0; i < 2; i++) await send.chunk(texts[i]);
  await send.begin(chunkBytes * chunkCount);
  const start = performance.now();
  for (let i = 0; i < chunkCount; i++) await send.chunk(texts[i % 4]);
  const seconds = (performance.now() - start) / 1000;
  return {
    mib_per_s: chunkBytes * chunkCount / (1024 * 1024) / seconds,
    seconds,
    chunk_text_bytes: texts[0].length,
  };
}
