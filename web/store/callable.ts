// callable(name): the function through which screens call an operation that runs with the
// signed-in member's identity. The host checks the member on every call, drops `orgId` from the
// payload and answers "unavailable" for a name it does not have.
import type { ArgsParam, CommandName, ResultOf } from './commands';
import { hostCall } from './host';

export function callable<N extends CommandName>(
  name: N,
): (...payload: ArgsParam<N>) => Promise<{ data: ResultOf<N> }> {
  return async (...payload) => ({ data: await hostCall(name, ...payload) });
}
