// The program's data files, fetched in the background from the start: each lands in the program's
// working directory, where the program looks for it as it does in a terminal, and one it opens
// before it has arrived is waited for (frontends/web/data_file_wait.cpp). The status line says
// what the program waits for, and how much of it has come.
import { fetchDataFile } from './data_files.js';
import { RUN_DIR } from './programs.js';
import { runningText, showError, showStatus } from './status_line.js';

export function showWaitingFor(state, name) {
  state.waitingFor = name;
  showProgress(state);
}

function showProgress(state) {
  if (state.outcome) return;
  const waiting = [...state.dataSizes].filter(([, [received, total]]) => received < total);
  if (state.waitingFor && !state.dataSizes.has(state.waitingFor)) waiting.push([state.waitingFor, [0, 0]]);
  if (!waiting.length) return;
  showStatus('fetching ' + waiting.map(([name, [received, total]]) =>
    (total ? `${name} ${Math.round(received / 1024)} of ${Math.round(total / 1024)} KB` : `${name}\u2026`)).join(', '));
}

// Starts fetching each data file of the program, into the program modulePromise resolves to.
export function fetchData(state, modulePromise) {
  for (const name of state.info.data) {
    const file = { name, done: false };
    file.arrived = (async () => {
      try {
        const bytes = await fetchDataFile(name, (received, total) => {
          state.dataSizes.set(name, [received, total]);
          showProgress(state);
        });
        (await modulePromise).FS.writeFile(`${RUN_DIR}/${name}`, bytes);
        if (state.waitingFor === name) state.waitingFor = null;
        if (state.running) showStatus(runningText(state));
      } catch (error) {
        // The program's own open then fails and says so on its screen, as in a terminal.
        (await modulePromise).FS.fileFailed?.(name);
        console.warn(`${name}: ${error.message}`);
        showError(`${name} could not be fetched: ${error.message}`);
      } finally {
        file.done = true;
      }
    })();
    state.dataFiles.set(`${RUN_DIR}/${name}`, file);
  }
  state.dataArrived = Promise.all([...state.dataFiles.values()].map((file) => file.arrived));
}
