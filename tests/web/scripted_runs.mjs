// Scripted runs of the native programs, the reference the page is checked against.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

// Runs `program` of the run folder `runDir` with the key script `keys`, its screens written into
// a new folder under `scratch`: the screens' file names in order, read as bytes.
let runCount = 0;
export function scriptedRun(runDir, scratch, program, keys) {
  const dir = join(scratch, `run${++runCount}`);
  try {
    execFileSync(join(runDir, program), ['--keys', keys, '--screens', dir],
                 { cwd: runDir, stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (error) {
    if (typeof error.status !== 'number') throw error;  // a run ends with its own status; that is fine
  }
  const names = readdirSync(dir).sort();
  return { names, read: (name) => readFileSync(join(dir, name)), dir };
}
