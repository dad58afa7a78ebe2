// A small DevTools-protocol client for a Chromium started with
// --remote-debugging-pipe: messages are JSON texts ended by a NUL byte, sent
// on the browser's fd 3 and read from its fd 4.
import { spawn } from 'node:child_process';

export class Browser {
  constructor(executable, args) {
    this.proc = spawn(executable, [...args, '--remote-debugging-pipe'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
    });
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    this.stderr = '';
    this.exited = false;
    this.proc.stderr.on('data', (d) => {
      if (this.stderr.length < 100000) this.stderr += d.toString();
    });
    this.proc.on('exit', () => {
      this.exited = true;
      for (const { reject } of this.pending.values()) reject(new Error('the browser exited'));
      this.pending.clear();
    });
    let buffered = Buffer.alloc(0);
    this.proc.stdio[4].on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      let end;
      while ((end = buffered.indexOf(0)) >= 0) {
        const text = buffered.subarray(0, end).toString('utf8');
        buffered = buffered.subarray(end + 1);
        this.dispatch(JSON.parse(text));
      }
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      this.pending.delete(message.id);
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    for (const fn of this.listeners.get(message.method) || []) fn(message.params, message.sessionId);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.exited) return Promise.reject(new Error('the browser exited'));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(method, fn) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(fn);
  }

  // The first page target, attached with a flat session.
  async attachPage() {
    for (let tries = 0; tries < 100; ++tries) {
      const { targetInfos } = await this.send('Target.getTargets');
      const page = targetInfos.find((t) => t.type === 'page');
      if (page) {
        const { sessionId } = await this.send('Target.attachToTarget', {
          targetId: page.targetId,
          flatten: true,
        });
        return new Page(this, sessionId);
      }
      await sleep(100);
    }
    throw new Error('the browser opened no page');
  }

  async close() {
    if (this.exited) return;
    try {
      await Promise.race([this.send('Browser.close'), sleep(3000)]);
    } catch (err) {
      /* it is going anyway */
    }
    if (!this.exited) this.proc.kill('SIGKILL');
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  on(method, fn) {
    this.browser.on(method, (params, sessionId) => {
      if (sessionId === this.sessionId) fn(params);
    });
  }

  // The value of an expression in the page (promises are awaited).
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`in the page: ${d.exception ? d.exception.description : d.text}`);
    }
    return r.result.value;
  }
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
