// What the window's measurement scripts share: figures of a series of timings, and timing a
// change in the real page from the call that starts it to the moment the document shows it.

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
export const ms = (value) => `${value.toFixed(1)} ms`;
export const spread = (values) => `mediana ${ms(median(values))}, mín ${ms(Math.min(...values))}, máx ${ms(Math.max(...values))}`;

// In the page: runs `start`, then resolves with the milliseconds until `done()` holds, checked
// after every change of the document (and at once).
export function timeUntil(app, startSource, doneSource, args) {
  return app.page.evaluate(
    (startText, doneText, values) =>
      new Promise((resolve, reject) => {
        // eslint-disable-next-line no-new-func
        const start = new Function('values', startText);
        // eslint-disable-next-line no-new-func
        const done = new Function('values', doneText);
        const began = performance.now();
        const timer = setTimeout(() => {
          observer.disconnect();
          reject(new Error('no terminó a tiempo'));
        }, 15_000);
        const check = () => {
          if (!done(values)) return;
          observer.disconnect();
          clearTimeout(timer);
          resolve(performance.now() - began);
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
        Promise.resolve(start(values)).catch(reject);
        check();
      }),
    startSource,
    doneSource,
    args,
  );
}
