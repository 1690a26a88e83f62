// A small WebGL renderer for the charge ring's scene: three's own renderer, with its shader library
// and WebXR, is most of the ring's chunk and cannot be left out of it. This one draws only what
// that scene holds (standard, basic and line materials; one ambient and one point light) and
// matches three's results for them: linear colours, sRGB textures decoded, sRGB output, no tone
// mapping, opaque objects first and transparent ones back to front.
import {
  AdditiveBlending,
  AmbientLight,
  type BufferGeometry,
  DoubleSide,
  Line,
  type Material,
  Matrix3,
  Matrix4,
  Mesh,
  type MeshBasicMaterial,
  MeshStandardMaterial,
  type Object3D,
  type PerspectiveCamera,
  PointLight,
  type Scene,
  type Texture,
  Vector3,
} from "three";

const VERTEX = `
attribute vec3 position;
attribute vec3 normal;
attribute vec2 uv;
uniform mat4 modelView, projection;
uniform mat3 normalMatrix;
varying vec3 vView, vNormal;
varying vec2 vUv;
void main() {
  vec4 p = modelView * vec4(position, 1.0);
  vView = -p.xyz;
  vNormal = normalMatrix * normal;
  vUv = uv;
  gl_Position = projection * p;
}`;

// Lit: Lambert diffuse and GGX specular for the point light, with three's multiple-scattering
// compensation (its DFG table approximated analytically), and the ambient light as irradiance.
// ICON adds the plate's texture as emissive, bump and alpha map.
const FRAGMENT = `
uniform vec3 color, emissive;
uniform float opacity;
varying vec3 vView, vNormal;
varying vec2 vUv;
#ifdef MAP
uniform sampler2D map;
#endif
vec3 decode(vec3 c) {
  return mix(pow(c * 0.9478673 + 0.0521327, vec3(2.4)), c * 0.0773994, vec3(lessThanEqual(c, vec3(0.04045))));
}
vec3 encode(vec3 c) {
  return mix(pow(c, vec3(0.41666)) * 1.055 - 0.055, c * 12.92, vec3(lessThanEqual(c, vec3(0.0031308))));
}
#ifdef LIT
uniform vec3 ambient, lightPosition, lightColor;
uniform float metalness, roughness, lightDistance, lightDecay, bumpScale;
vec2 dfg(float r, float nv) {
  vec4 q = r * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
  float a = min(q.x * q.x, exp2(-9.28 * nv)) * q.x + q.y;
  return vec2(-1.04, 1.04) * a + q.zw;
}
vec3 schlick(vec3 f0, float vh) {
  return f0 + (1.0 - f0) * exp2((-5.55473 * vh - 6.98316) * vh);
}
#endif
void main() {
  vec4 base = vec4(color, opacity);
#ifdef LIT
  vec3 glow = emissive;
  vec3 n = normalize(vNormal);
  vec3 dxy = max(abs(dFdx(n)), abs(dFdy(n)));
  float rough = min(max(roughness, 0.045) + max(max(dxy.x, dxy.y), dxy.z), 1.0);
#ifdef MAP
  vec3 texel = decode(texture2D(map, vUv).rgb);
  glow *= texel;
  base.a *= texel.g;
  vec2 du = dFdx(vUv), dv = dFdy(vUv);
  vec2 dh = bumpScale * (vec2(decode(texture2D(map, vUv + du).rgb).r, decode(texture2D(map, vUv + dv).rgb).r) - texel.r);
  vec3 sx = normalize(dFdx(-vView)), sy = normalize(dFdy(-vView));
  vec3 r1 = cross(sy, n), r2 = cross(n, sx);
  float det = dot(sx, r1);
  n = normalize(abs(det) * n - sign(det) * (dh.x * r1 + dh.y * r2));
#endif
  vec3 v = normalize(vView);
  vec3 toLight = lightPosition + vView;
  float d = length(toLight);
  vec3 l = toLight / d;
  vec3 h = normalize(l + v);
  float nl = clamp(dot(n, l), 0.0, 1.0), nv = clamp(dot(n, v), 0.0, 1.0);
  float nh = clamp(dot(n, h), 0.0, 1.0), vh = clamp(dot(v, h), 0.0, 1.0);
  float falloff = 1.0 / max(pow(d, lightDecay), 0.01);
  if (lightDistance > 0.0) falloff *= pow(clamp(1.0 - pow(d / lightDistance, 4.0), 0.0, 1.0), 2.0);
  vec3 irradiance = nl * lightColor * falloff;
  vec3 diffuse = base.rgb * (1.0 - metalness) * 0.3183099;
  vec3 f0 = mix(vec3(0.04), base.rgb, metalness);
  vec2 fab = dfg(rough, nv);
  float ess = fab.x + fab.y;
  float a2 = pow(max(rough, 0.045), 4.0);
  float gv = nl * sqrt(a2 + (1.0 - a2) * nv * nv), gl = nv * sqrt(a2 + (1.0 - a2) * nl * nl);
  float dd = nh * nh * (a2 - 1.0) + 1.0;
  vec3 specular = schlick(f0, vh) * (0.5 / max(gv + gl, 1e-6)) * (0.3183099 * a2 / (dd * dd));
  specular *= 1.0 + f0 * (1.0 / ess - 1.0);
  vec3 single = vec3(0.04) * fab.x + fab.y;
  vec3 favg = vec3(0.04) + 0.96 * 0.047619;
  vec3 multi = single * favg / (1.0 - (1.0 - ess) * favg) * (1.0 - ess);
  vec3 light = irradiance * (specular + diffuse * (1.0 - schlick(vec3(0.04), vh)));
  light += ambient * diffuse * (1.0 - single - multi) + glow;
  gl_FragColor = vec4(encode(light), base.a);
#else
#ifdef MAP
  base *= texture2D(map, vUv);
#endif
  gl_FragColor = vec4(encode(base.rgb), base.a);
#endif
}`;

interface Buffers {
  attributes: [name: string, buffer: WebGLBuffer, size: number][];
  index: { buffer: WebGLBuffer; type: number; count: number } | null;
  count: number;
}

interface Program {
  program: WebGLProgram;
  uniforms: Map<string, WebGLUniformLocation | null>;
  attributes: Map<string, number>;
}

interface Drawn {
  object: Mesh | Line;
  material: Material;
  depth: number;
}

interface Lights {
  ambient: number[];
  position: number[];
  color: number[];
  distance: number;
  decay: number;
}

export interface RingRenderer {
  readonly canvas: HTMLCanvasElement;
  setSize(width: number, height: number): void;
  render(scene: Scene, camera: PerspectiveCamera): void;
  dispose(): void;
}

const ATTRIBUTES = { alpha: true, antialias: true, premultipliedAlpha: true, depth: true } as const;

/** Three's visible-scene order: opaque objects near to far, then transparent ones far to near. */
export function drawOrder<T extends { material: { transparent: boolean }; depth: number }>(drawn: T[]): T[] {
  const opaque = drawn.filter((d) => !d.material.transparent).sort((a, b) => a.depth - b.depth);
  const transparent = drawn.filter((d) => d.material.transparent).sort((a, b) => b.depth - a.depth);
  return [...opaque, ...transparent];
}

export function createRingRenderer(pixelRatio: number): RingRenderer {
  const canvas = document.createElement("canvas");
  const gl2 = canvas.getContext("webgl2", ATTRIBUTES);
  const context = (gl2 ?? canvas.getContext("webgl", ATTRIBUTES)) as WebGLRenderingContext | null;
  if (!context) throw new Error("no WebGL context");
  const gl = context;
  if (!gl2 && !gl.getExtension("OES_standard_derivatives")) throw new Error("no WebGL derivatives");
  const anisotropic = gl.getExtension("EXT_texture_filter_anisotropic");

  const buffers = new Map<BufferGeometry, Buffers>();
  const programs = new Map<string, Program>();
  const textures = new Map<Texture, { texture: WebGLTexture; version: number }>();

  function compile(defines: string): Program {
    const [vertexHead, fragmentHead] = gl2
      ? [
          "#version 300 es\n#define attribute in\n#define varying out\n",
          "#version 300 es\n#define varying in\n#define texture2D texture\nout highp vec4 fragColor;\n#define gl_FragColor fragColor\n",
        ]
      : ["", "#extension GL_OES_standard_derivatives : enable\n"];
    const program = gl.createProgram()!;
    for (const [kind, source] of [
      [gl.VERTEX_SHADER, vertexHead + "precision highp float;\n" + VERTEX],
      [gl.FRAGMENT_SHADER, fragmentHead + "precision highp float;\n" + defines + FRAGMENT],
    ] as const) {
      const shader = gl.createShader(kind)!;
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
      gl.deleteShader(shader);
    }
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS))
      throw new Error(`ring shader: ${gl.getProgramInfoLog(program)}`);
    return { program, uniforms: new Map(), attributes: new Map() };
  }

  function programFor(defines: string): Program {
    let found = programs.get(defines);
    if (!found) programs.set(defines, (found = compile(defines)));
    gl.useProgram(found.program);
    return found;
  }

  function geometryBuffers(geometry: BufferGeometry): Buffers {
    let found = buffers.get(geometry);
    if (found) return found;
    const attributes: Buffers["attributes"] = [];
    for (const name of ["position", "normal", "uv"]) {
      const attribute = geometry.getAttribute(name);
      if (!attribute) continue;
      const buffer = gl.createBuffer()!;
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ARRAY_BUFFER, attribute.array as Float32Array, gl.STATIC_DRAW);
      attributes.push([name, buffer, attribute.itemSize]);
    }
    let index: Buffers["index"] = null;
    if (geometry.index) {
      const buffer = gl.createBuffer()!;
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, geometry.index.array as Uint16Array, gl.STATIC_DRAW);
      const wide = geometry.index.array instanceof Uint32Array;
      if (wide && !gl2) gl.getExtension("OES_element_index_uint");
      index = { buffer, type: wide ? gl.UNSIGNED_INT : gl.UNSIGNED_SHORT, count: geometry.index.count };
    }
    found = { attributes, index, count: geometry.getAttribute("position").count };
    buffers.set(geometry, found);
    return found;
  }

  function bindTexture(source: Texture): void {
    let found = textures.get(source);
    if (!found) textures.set(source, (found = { texture: gl.createTexture()!, version: -1 }));
    gl.bindTexture(gl.TEXTURE_2D, found.texture);
    if (found.version === source.version) return;
    found.version = source.version;
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, source.flipY);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source.image as HTMLCanvasElement);
    gl.generateMipmap(gl.TEXTURE_2D);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    if (anisotropic && source.anisotropy > 1) {
      const most = gl.getParameter(anisotropic.MAX_TEXTURE_MAX_ANISOTROPY_EXT) as number;
      gl.texParameterf(gl.TEXTURE_2D, anisotropic.TEXTURE_MAX_ANISOTROPY_EXT, Math.min(source.anisotropy, most));
    }
  }

  const modelView = new Matrix4();
  const normalMatrix = new Matrix3();
  const centre = new Vector3();
  const lightPosition = new Vector3();

  function draw(object: Mesh | Line, material: Material, camera: PerspectiveCamera, lights: Lights): void {
    const standard = material instanceof MeshStandardMaterial;
    const texture = standard ? material.emissiveMap : (material as MeshBasicMaterial).map;
    const used = programFor((standard ? "#define LIT\n" : "") + (texture ? "#define MAP\n" : ""));
    const uniform = (name: string) => {
      if (!used.uniforms.has(name)) used.uniforms.set(name, gl.getUniformLocation(used.program, name));
      return used.uniforms.get(name)!;
    };
    modelView.multiplyMatrices(camera.matrixWorldInverse, object.matrixWorld);
    normalMatrix.getNormalMatrix(modelView);
    gl.uniformMatrix4fv(uniform("modelView"), false, modelView.elements);
    gl.uniformMatrix4fv(uniform("projection"), false, camera.projectionMatrix.elements);
    gl.uniformMatrix3fv(uniform("normalMatrix"), false, normalMatrix.elements);
    const { color } = material as MeshBasicMaterial;
    gl.uniform3f(uniform("color"), color.r, color.g, color.b);
    gl.uniform1f(uniform("opacity"), material.opacity);
    if (standard) {
      const glow = material.emissive.clone().multiplyScalar(material.emissiveIntensity);
      gl.uniform3f(uniform("emissive"), glow.r, glow.g, glow.b);
      gl.uniform1f(uniform("metalness"), material.metalness);
      gl.uniform1f(uniform("roughness"), material.roughness);
      gl.uniform1f(uniform("bumpScale"), material.bumpScale);
      gl.uniform3fv(uniform("ambient"), lights.ambient);
      gl.uniform3fv(uniform("lightPosition"), lights.position);
      gl.uniform3fv(uniform("lightColor"), lights.color);
      gl.uniform1f(uniform("lightDistance"), lights.distance);
      gl.uniform1f(uniform("lightDecay"), lights.decay);
    }
    if (texture) {
      gl.activeTexture(gl.TEXTURE0);
      bindTexture(texture);
      gl.uniform1i(uniform("map"), 0);
    }

    const geometry = geometryBuffers(object.geometry);
    for (let slot = 0; slot < 3; slot++) gl.disableVertexAttribArray(slot);
    for (const [name, buffer, size] of geometry.attributes) {
      if (!used.attributes.has(name)) used.attributes.set(name, gl.getAttribLocation(used.program, name));
      const location = used.attributes.get(name)!;
      if (location < 0) continue;
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.enableVertexAttribArray(location);
      gl.vertexAttribPointer(location, size, gl.FLOAT, false, 0, 0);
    }

    if (material.side === DoubleSide) gl.disable(gl.CULL_FACE);
    else gl.enable(gl.CULL_FACE);
    gl.depthMask(material.depthWrite);
    if (!material.transparent) gl.disable(gl.BLEND);
    else {
      gl.enable(gl.BLEND);
      if (material.blending === AdditiveBlending) gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE, gl.ONE, gl.ONE);
      else gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    }

    const mode = object instanceof Line ? gl.LINE_STRIP : gl.TRIANGLES;
    if (geometry.index) {
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, geometry.index.buffer);
      gl.drawElements(mode, geometry.index.count, geometry.index.type, 0);
    } else gl.drawArrays(mode, 0, geometry.count);
  }

  return {
    canvas,
    setSize(width, height) {
      canvas.width = Math.floor(width * pixelRatio);
      canvas.height = Math.floor(height * pixelRatio);
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
    },
    render(scene, camera) {
      scene.updateMatrixWorld();
      camera.updateMatrixWorld();
      const lights: Lights = { ambient: [0, 0, 0], position: [0, 0, 0], color: [0, 0, 0], distance: 0, decay: 2 };
      const drawn: Drawn[] = [];
      const visit = (object: Object3D) => {
        if (!object.visible) return;
        if (object instanceof AmbientLight) {
          const c = object.color.clone().multiplyScalar(object.intensity);
          lights.ambient = [lights.ambient[0]! + c.r, lights.ambient[1]! + c.g, lights.ambient[2]! + c.b];
        } else if (object instanceof PointLight) {
          const c = object.color.clone().multiplyScalar(object.intensity);
          lightPosition.setFromMatrixPosition(object.matrixWorld).applyMatrix4(camera.matrixWorldInverse);
          Object.assign(lights, {
            position: lightPosition.toArray(),
            color: [c.r, c.g, c.b],
            distance: object.distance,
            decay: object.decay,
          });
        } else if (object instanceof Mesh || object instanceof Line) {
          const material = object.material as Material;
          // Fully faded transparent objects change no pixel: nothing to draw.
          if (material.visible && !(material.transparent && material.opacity === 0)) {
            const geometry = object.geometry as BufferGeometry;
            if (!geometry.boundingSphere) geometry.computeBoundingSphere();
            centre.copy(geometry.boundingSphere!.center).applyMatrix4(object.matrixWorld);
            centre.applyMatrix4(camera.matrixWorldInverse);
            drawn.push({ object, material, depth: -centre.z });
          }
        }
        for (const child of object.children) visit(child);
      };
      visit(scene);

      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.clearColor(0, 0, 0, 0);
      gl.depthMask(true);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.enable(gl.DEPTH_TEST);
      gl.depthFunc(gl.LEQUAL);
      gl.cullFace(gl.BACK);
      for (const { object, material } of drawOrder(drawn)) draw(object, material, camera, lights);
    },
    dispose() {
      for (const { attributes, index } of buffers.values()) {
        for (const [, buffer] of attributes) gl.deleteBuffer(buffer);
        if (index) gl.deleteBuffer(index.buffer);
      }
      for (const { program } of programs.values()) gl.deleteProgram(program);
      for (const { texture } of textures.values()) gl.deleteTexture(texture);
      buffers.clear();
      programs.clear();
      textures.clear();
      gl.getExtension("WEBGL_lose_context")?.loseContext();
    },
  };
}
