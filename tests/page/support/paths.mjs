// Where the tests find the aircraft's panel and the shipped modules (set by CTest).
import path from 'node:path';

export const sourceRoot = process.env.GAUGE_SOURCE_ROOT;
export const shippedModules = process.env.GAUGE_SHIPPED_MODULES ?? path.join(sourceRoot, 'dist');
export const shippedPanel = path.join(sourceRoot, 'aircraft', 'panel', 'panel.cfg');
