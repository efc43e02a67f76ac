// A component that draws again only when one of its props changed (compared with ===), so that
// a redraw of its parent leaves it alone. Preact's own `memo` lives in its React layer, which
// would change how every input of the page reports typing; this is the one piece needed.

import { Component, type ComponentType, type FunctionComponent } from 'preact';

function sameProps(before: object, after: object): boolean {
  const a = before as Record<string, unknown>;
  const b = after as Record<string, unknown>;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => a[key] === b[key]);
}

export function memo<P extends object>(render: FunctionComponent<P>): ComponentType<P> {
  class Memo extends Component<P> {
    override shouldComponentUpdate(next: P): boolean {
      return !sameProps(this.props, next);
    }

    // The function is called here rather than drawn as a child component: one component per
    // instance instead of two, which counts on a day of 80 cards. Hooks in `render` belong to
    // this component.
    override render(props: P) {
      return render(props);
    }
  }
  (Memo as { displayName?: string }).displayName = `memo(${render.displayName ?? render.name})`;
  return Memo;
}
