// Helpers for the loading-page tests: the page as the native handler renders it, a test origin
// that serves it, test services, and Debian's Chromium. Everything listens on 127.0.0.1 only.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const renderProgram = process.env.VESPERLIN_RENDER_PAGE
  ? path.resolve(process.env.VESPERLIN_RENDER_PAGE)
  : path.join(here, '../../build/native/tests/page/render_loading_page');

export const connecting = 'Ühendun teenusega…';
export const failureText = (base) => `Teenus ei vasta (${base}). Kontrolli internetiühendust.`;
export const landingHtml = '<!doctype html><title>landing</title><p id="landed">landing page</p>';

// The loading page exactly as the page handler serves it for `base`.
export function renderPage(base) {
  return execFileSync(renderProgram, [base], { timeout: 10_000 });
}

// An HTTP server on a free port of 127.0.0.1. `handle(req, res)` answers; every request is
// recorded. close() also drops connections that are still open.
export async function startServer(handle) {
  const requests = [];
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    requests.push({ method: req.method, url: req.url, headers: req.headers });
    handle(req, res);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    requests,
    count: (url) => requests.filter((r) => r.url === url).length,
    close: () => {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// Stands in for the local asset origin: every path gets the loading page, as the handler does.
export function startOrigin(base) {
  const page = renderPage(base);
  return startServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(page);
  });
}

// A service whose /healthz answers with `status` and whose every other path is the landing page.
export function startService(status) {
  return startServer((req, res) => {
    if (req.url.endsWith('/healthz')) {
      res.writeHead(status, { 'Content-Type': 'text/plain' });
      res.end('health');
    } else {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(landingHtml);
    }
  });
}

// A port of 127.0.0.1 on which nothing listens (it was free a moment ago).
export async function deadPort() {
  const server = http.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vesperlin-page-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    timeout: 30_000,
  });
  return {
    context,
    close: async () => {
      // A browser that will not close is ended, so that the run always finishes.
      if (!(await settlesWithin(context.close(), 10_000))) {
        spawnSync('pkill', ['-KILL', '-f', profile]);
      }
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Whether the promise settles within `ms`; a promise that never does is left behind.
export async function settlesWithin(promise, ms) {
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(() => resolve(false), ms); });
  const done = promise.then(() => true, () => true);
  const settled = await Promise.race([done, late]);
  clearTimeout(timer);
  return settled;
}

// Polls `condition` until it holds; fails after `timeout` ms.
export async function until(condition, what, timeout = 10_000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await condition()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the page shows: the message and whether the button is visible.
export function shown(page) {
  return page.evaluate(() => ({
    msg: document.getElementById('msg').textContent,
    button: !document.getElementById('retry').hidden &&
      getComputedStyle(document.getElementById('retry')).display !== 'none',
  }));
}
