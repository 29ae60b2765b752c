// The probe pages' 64 Hz timer: the deadlines the program's host keeps, each
// timer set for the next one rounded up to a whole millisecond, missed
// deadlines coalesced. `tick` runs once per deadline reached.
function startTicker(tick) {
  const period = 1000 / 64;
  let deadline = performance.now() + period;
  function fire() {
    const now = performance.now();
    if (now >= deadline) {
      deadline += period * (1 + Math.floor((now - deadline) / period));
      tick();
    }
    setTimeout(fire, Math.max(0, Math.ceil(deadline - performance.now())));
  }
  setTimeout(fire, Math.ceil(period));
}
